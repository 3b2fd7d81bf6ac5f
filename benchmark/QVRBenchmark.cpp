// QVRBenchmark.cpp - what the card access library adds to a bridge transfer, and
// what one timer tick of the dialog program costs.
//
// Times one bridge transfer on the simulated card alone, then representative
// exports, and prints the library's own overhead per export: the export's time
// minus the time of the same bridge transfers made directly, with 1, 16 and 256
// handles open. Each figure is the best of several rounds of many calls, in
// nanoseconds per call.
//
// Then it runs the real dialog program (build/dialog/QVRDeviceSample.exe, with the
// test agent beside it) with card 0 connected, and prints the time of one tick of
// its 100 ms timer, as the agent measured it on the dialog's own thread.
#include <QVRDeviceApi.h>
#include <CH367DLL64.h>
#include <CH367Sim.h>

#include <stdio.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const int ROUNDS = 15;
const int CALLS_PER_ROUND = 400000;
const double OVERHEAD_GOAL_NS = 20.0;
const double TICK_GOAL_US = 1000.0; // one percent of the tick's period
const DWORD DIALOG_TIMEOUT_MS = 120000;

// The call is inlined into the timing loop: what is timed is the call into the DLL.
template<typename Call>
double NanosecondsPerCall(Call call)
{
	LARGE_INTEGER frequency, start, end;
	::QueryPerformanceFrequency(&frequency);
	double best = 1e30;
	for (int nRound = 0; nRound < ROUNDS; nRound++)
	{
		::QueryPerformanceCounter(&start);
		for (int i = 0; i < CALLS_PER_ROUND; i++)
			call();
		::QueryPerformanceCounter(&end);
		const double ns = double(end.QuadPart - start.QuadPart) * 1e9 / double(frequency.QuadPart) / CALLS_PER_ROUND;
		best = std::min(best, ns);
	}
	return best;
}

int s_nIntensity;
ULONG_PTR s_ulBase; // the card's I/O base

// Each export, and the bridge transfers it makes, made directly.
ResultCode GetIntensity(BoardType t, DeviceHandle h)
{
	return QX_QVR_Light_Get_Intensity(t, h, 1, &s_nIntensity);
}

void GetIntensityTransfers()
{
	UCHAR byValue;
	CH367mReadIoByte(0, reinterpret_cast<PVOID>(s_ulBase + 20), &byValue);
}

ResultCode SwitchOn(BoardType t, DeviceHandle h)
{
	return QX_QVR_Light_SetChStsOnOff(t, h, 2, CH_STS_ON);
}

void SwitchOnTransfers()
{
	UCHAR byMode, byOnOff;
	CH367mReadIoByte(0, reinterpret_cast<PVOID>(s_ulBase + 2), &byMode);
	CH367mReadIoByte(0, reinterpret_cast<PVOID>(s_ulBase + 17), &byOnOff);
	CH367mWriteIoByte(0, reinterpret_cast<PVOID>(s_ulBase + 17), UCHAR(byOnOff | 0x04));
}

ResultCode WriteOutputs(BoardType t, DeviceHandle h)
{
	return QX_QVR_DO_WriteLine_dW(t, h, 0xA55A);
}

void WriteOutputsTransfers()
{
	CH367mWriteIoByte(0, reinterpret_cast<PVOID>(s_ulBase + 68), 0x5A);
	CH367mWriteIoByte(0, reinterpret_cast<PVOID>(s_ulBase + 69), 0xA5);
}

struct Export
{
	const char* pszName;
	ResultCode (*call)(BoardType, DeviceHandle);
	double (*time)(BoardType, DeviceHandle);
	double (*timeTransfers)();
};

template<ResultCode (*Fn)(BoardType, DeviceHandle)>
double TimeExport(BoardType nBoardType, DeviceHandle hDevice)
{
	return NanosecondsPerCall([=] { Fn(nBoardType, hDevice); });
}

template<void (*Fn)()>
double TimeTransfers()
{
	return NanosecondsPerCall([] { Fn(); });
}

// The folder of this program, with a trailing backslash.
std::wstring ProgramFolder()
{
	wchar_t szPath[MAX_PATH] = L"";
	::GetModuleFileNameW(NULL, szPath, MAX_PATH);
	std::wstring strPath = szPath;
	return strPath.substr(0, strPath.find_last_of(L"\\/") + 1);
}

// Runs the dialog program with the agent's tick measurement: the time of one tick
// and of the window messages that it sends, made directly, in microseconds.
// FALSE when they could not be measured.
bool MeasureDialogTick(double* pdTickUs, double* pdMessagesUs)
{
	const std::wstring strFolder = ProgramFolder() + L"..\\dialog\\";
	const std::wstring strReport = strFolder + L"tick-benchmark.txt";
	::DeleteFileW(strReport.c_str());
	::SetEnvironmentVariableW(L"QVR_AGENT_REPORT", strReport.c_str());
	::SetEnvironmentVariableW(L"QVR_AGENT_ARGS", L"--gtest_also_run_disabled_tests --gtest_filter=Benchmark.DISABLED_TimerTick");

	std::wstring strCommand = L"\"" + strFolder + L"QVRDeviceSample.exe\"";
	STARTUPINFOW si;
	::ZeroMemory(&si, sizeof(si));
	si.cb = sizeof(si);
	PROCESS_INFORMATION pi;
	if (!::CreateProcessW(NULL, &strCommand[0], NULL, NULL, FALSE, 0, NULL, strFolder.c_str(), &si, &pi))
		return false;
	const bool bEnded = ::WaitForSingleObject(pi.hProcess, DIALOG_TIMEOUT_MS) == WAIT_OBJECT_0;
	if (!bEnded)
		::TerminateProcess(pi.hProcess, 1);
	::CloseHandle(pi.hThread);
	::CloseHandle(pi.hProcess);

	std::ifstream report(strReport.c_str());
	std::stringstream text;
	text << report.rdbuf();
	const std::string strText = text.str();
	const size_t nAt = strText.find("QVR_TIMER_TICK_US ");
	if (!bEnded || nAt == std::string::npos || strText.find("QVR_AGENT_RESULT 0 1") == std::string::npos
	    || sscanf(strText.c_str() + nAt, "QVR_TIMER_TICK_US %lf %lf", pdTickUs, pdMessagesUs) != 2)
	{
		fprintf(stderr, "the dialog's tick could not be measured; the agent's report:\n%s\n", strText.c_str());
		return false;
	}
	return true;
}

} // namespace

int main()
{
	CH367Sim_Reset();
	CH367Sim_AddCard(0, 0x31, 1);
	CH367Sim_SetRegister(0, 2, 0x0F); // every channel may be switched on

	BoardType nBoardType = 0;
	std::vector<DeviceHandle> handles;
	handles.push_back(QX_QVR_DeviceOpen(0, &nBoardType));
	if (handles[0] == 0)
	{
		fprintf(stderr, "the simulated card does not open\n");
		return 1;
	}

	// One core, high priority: fewer interruptions of the timing loops.
	::SetThreadAffinityMask(::GetCurrentThread(), 1);
	::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_HIGHEST);

	s_ulBase = CH367Sim_GetIoBase(0);
	const PVOID pRegister = reinterpret_cast<PVOID>(s_ulBase + 4);
	volatile UCHAR bySink = 0;
	const double dRead = NanosecondsPerCall([&] {
		UCHAR byValue = 0;
		CH367mReadIoByte(0, pRegister, &byValue);
		bySink = byValue;
	});
	const double dWrite = NanosecondsPerCall([&] { CH367mWriteIoByte(0, pRegister, 0x5A); });

	const Export exports[] = {
		{ "QX_QVR_Light_Get_Intensity", GetIntensity, TimeExport<GetIntensity>, TimeTransfers<GetIntensityTransfers> },
		{ "QX_QVR_Light_SetChStsOnOff", SwitchOn, TimeExport<SwitchOn>, TimeTransfers<SwitchOnTransfers> },
		{ "QX_QVR_DO_WriteLine_dW", WriteOutputs, TimeExport<WriteOutputs>, TimeTransfers<WriteOutputsTransfers> },
	};

	printf("One bridge transfer on the simulated card (CH367DLL64 stand-in) alone:\n");
	printf("  CH367mReadIoByte   %7.1f ns\n", dRead);
	printf("  CH367mWriteIoByte  %7.1f ns\n\n", dWrite);

	printf("Exports, called with the newest of n open handles (the last one in the table),\n"
	       "beside the same transfers made directly (ns per call):\n");
	printf("  %-28s %8s %8s %10s %10s\n", "export", "handles", "ns/call", "transfers", "overhead");
	double dWorstUpTo16 = 0;
	for (const size_t nHandles : { size_t(1), size_t(16), size_t(256) })
	{
		while (handles.size() < nHandles)
			handles.push_back(QX_QVR_DeviceOpen(0, &nBoardType));
		const DeviceHandle hNewest = handles.back();
		for (const Export& e : exports)
		{
			if (e.call(nBoardType, hNewest) != RC_OK)
			{
				fprintf(stderr, "%s fails on the simulated card\n", e.pszName);
				return 1;
			}
			const double dExport = e.time(nBoardType, hNewest);
			const double dTransfers = e.timeTransfers();
			const double dOverhead = dExport - dTransfers;
			printf("  %-28s %8zu %8.1f %10.1f %10.1f\n", e.pszName, nHandles, dExport, dTransfers, dOverhead);
			if (nHandles <= 16)
				dWorstUpTo16 = std::max(dWorstUpTo16, dOverhead);
		}
	}

	printf("\nLargest library overhead with up to 16 handles open: %.1f ns per export (goal: at most %.0f ns) - %s\n",
	       dWorstUpTo16, OVERHEAD_GOAL_NS, dWorstUpTo16 <= OVERHEAD_GOAL_NS ? "met" : "NOT met");

	for (DeviceHandle hDevice : handles)
		QX_QVR_DeviceClose(hDevice);

	::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_NORMAL);
	double dTickUs = 0, dMessagesUs = 0;
	if (!MeasureDialogTick(&dTickUs, &dMessagesUs))
		return 1;
	printf("\nOne tick of the dialog's 100 ms timer with card 0 connected (QVRDeviceSample.exe,\n"
	       "timed on the dialog's thread; us per tick):\n");
	printf("  the tick: input read, output read-back, 32 lamp updates, exchange   %10.1f\n", dTickUs);
	printf("  its window calls alone, made directly (32 STM_SETICON, 3 fields)    %10.1f\n", dMessagesUs);
	printf("  one lamp update, on average                                         %10.1f\n", dMessagesUs / 32);
	printf("\nOne tick: %.1f us (goal: at most %.0f us) - %s\n", dTickUs, TICK_GOAL_US,
	       dTickUs <= TICK_GOAL_US ? "met" : "NOT met");
	if (dTickUs > TICK_GOAL_US && dMessagesUs > TICK_GOAL_US)
		printf("The window calls alone take longer than the goal: the platform's set-icon message\n"
		       "is what a tick waits for.\n");
	return 0;
}
