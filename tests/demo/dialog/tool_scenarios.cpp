// tool_scenarios.cpp - scenarios that the project's tools run in the real program,
// not the tests (they are disabled in the test run): the benchmark's timer tick
// (tools/benchmark.sh) and the README's picture (tools/screenshot.sh).
#include "DialogAgent.h"

#include <resource.h>

#include <gtest/gtest.h>

#include <CH367Sim.h>

#include <stdio.h>

#include <algorithm>
#include <string>

namespace {

const UINT_PTR TIMER_REFRESH = 1;
const int ROUNDS = 10;
const int TICKS_PER_ROUND = 10;

// The measurement runs on the user-interface thread from a timer of its own,
// while the agent's hooks are lifted (see LiftHooks). Beside the tick it times
// the window calls that a tick makes, made directly: STM_SETICON to each of the 32
// lamps (found by number) with the icon it shows, and the exchange's reading of
// its three edits (found by number; WM_GETTEXTLENGTH and WM_GETTEXT each). The
// difference is the dialog's own share: its library calls, message routing and
// data exchange.
struct TickMeasurement
{
	HANDLE hDone;
	double dTickUs;
	double dMessagesUs;
};
TickMeasurement g_measurement;
const UINT_PTR TIMER_MEASURE = 0x7151;
const UINT MEASURE_DELAY_MS = 200; // the hooks are lifted meanwhile
const int EXCHANGED_EDITS[] = { IDC_EDIT_CUR_PARAM, IDC_EDIT_FILTER_TIME, IDC_EDIT_FILTER_READ };

template<typename Fn>
double BestMicroseconds(Fn fn)
{
	LARGE_INTEGER frequency, start, end;
	::QueryPerformanceFrequency(&frequency);
	double dBestUs = 1e30;
	for (int nRound = 0; nRound < ROUNDS; nRound++)
	{
		::QueryPerformanceCounter(&start);
		for (int i = 0; i < TICKS_PER_ROUND; i++)
			fn();
		::QueryPerformanceCounter(&end);
		const double dUs = double(end.QuadPart - start.QuadPart) * 1e6 / double(frequency.QuadPart) / TICKS_PER_ROUND;
		dBestUs = std::min(dBestUs, dUs);
	}
	return dBestUs;
}

void CALLBACK MeasureTicks(HWND hWnd, UINT, UINT_PTR nIDEvent, DWORD)
{
	::KillTimer(hWnd, nIDEvent);
	g_measurement.dTickUs = BestMicroseconds([hWnd] { ::SendMessageW(hWnd, WM_TIMER, TIMER_REFRESH, 0); });

	HICON ahIcon[32];
	for (int n = 0; n < 32; n++) // inputs 1094..1109, outputs 1110..1125
		ahIcon[n] = reinterpret_cast<HICON>(::SendDlgItemMessageW(hWnd, IDC_LAMP_DI0 + n, STM_GETICON, 0, 0));
	g_measurement.dMessagesUs = BestMicroseconds([&] {
		for (int n = 0; n < 32; n++)
			::SendDlgItemMessageA(hWnd, IDC_LAMP_DI0 + n, STM_SETICON, reinterpret_cast<WPARAM>(ahIcon[n]), 0);
		char szText[64];
		for (int nID : EXCHANGED_EDITS)
		{
			HWND hEdit = ::GetDlgItem(hWnd, nID);
			::SendMessageA(hEdit, WM_GETTEXTLENGTH, 0, 0);
			::SendMessageA(hEdit, WM_GETTEXT, sizeof(szText), reinterpret_cast<LPARAM>(szText));
		}
	});
	::SetEvent(g_measurement.hDone);
}

} // namespace

// One tick of the dialog's timer with a card connected: what the dialog does for
// WM_TIMER 1 (the input read, the output read-back, 32 lamp updates and the
// exchange towards the controls), sent to it on its own thread as the timer's
// message would be dispatched, and the same window messages sent directly. Prints
// both, the best of several rounds, in microseconds per tick.
TEST(Benchmark, DISABLED_TimerTick)
{
	Click(IDC_BTN_OPEN);
	ASSERT_FALSE(Text(IDC_EDIT_INFO).empty()) << "card 0 does not open";
	// Half the lamps of each row lit, so that both images are drawn.
	OnUi([] {
		CH367Sim_SetInputs(0, 0x5A5A);
	});
	Click(IDC_BTN_ALL_DO_ON);
	ASSERT_TRUE(WaitTicks(2));

	g_measurement.hDone = ::CreateEventW(NULL, FALSE, FALSE, NULL);
	OnUi([] {
		::SetTimer(Dialog(), TIMER_MEASURE, MEASURE_DELAY_MS, MeasureTicks);
	});
	LiftHooks();
	const DWORD dwWait = ::WaitForSingleObject(g_measurement.hDone, 60000);
	ASSERT_TRUE(RestoreHooks());
	ASSERT_EQ(WAIT_OBJECT_0, dwWait) << "the measurement did not end";
	::CloseHandle(g_measurement.hDone);

	ClearCalls();
	ASSERT_TRUE(WaitTicks(1));
	EXPECT_TRUE(Boxes().empty()) << "the ticks showed a box";
	EXPECT_EQ(Lamp::Green, LampOf(IDC_LAMP_DI0 + 1));
	EXPECT_EQ(Lamp::Red, LampOf(IDC_LAMP_DI0));
	EXPECT_EQ(Lamp::Green, LampOf(IDC_LAMP_DO0));
	printf("QVR_TIMER_TICK_US %.1f %.1f\n", g_measurement.dTickUs, g_measurement.dMessagesUs);
}

// The dialog as the README shows it: card 0 open, inputs and outputs lit, a
// brightness set, a function picked. Then it writes the file named by
// QVR_PICTURE_READY and waits (at most a minute) until the file named by
// QVR_PICTURE_TAKEN exists, while the picture is taken.
TEST(Picture, DISABLED_ConnectedCard)
{
	const std::wstring strReady = Environment(L"QVR_PICTURE_READY");
	const std::wstring strTaken = Environment(L"QVR_PICTURE_TAKEN");
	ASSERT_FALSE(strReady.empty() || strTaken.empty());

	Click(IDC_BTN_OPEN);
	OnUi([] {
		CH367Sim_SetInputs(0, 0x2C35);
	});
	for (int nLine : { 0, 2, 3, 6, 9, 12, 13, 15 })
		Click(IDC_CHECK_DO0 + nLine);
	for (int i = 0; i < 20; i++)
		Scroll(IDC_SCROLLBAR_INTENSITY, SB_PAGEDOWN, 0);
	Select(IDC_COMBO_FUNCTION, 0);
	Click(IDC_BTN_GET_FILTER);
	ASSERT_TRUE(WaitTicks(3));
	ASSERT_EQ(Lamp::Green, LampOf(IDC_LAMP_DI0));
	ASSERT_EQ(Lamp::Green, LampOf(IDC_LAMP_DO0 + 15));

	HANDLE hReady = ::CreateFileW(strReady.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
	ASSERT_NE(INVALID_HANDLE_VALUE, hReady);
	::CloseHandle(hReady);
	for (int i = 0; i < 600 && ::GetFileAttributesW(strTaken.c_str()) == INVALID_FILE_ATTRIBUTES; i++)
		::Sleep(100);
	EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(strTaken.c_str())) << "no picture was taken";
}
