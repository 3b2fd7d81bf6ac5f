// dio_tests.cpp - the digital I/O panel of the main dialog as a person uses it:
// the lamps that the 100 ms refresh shows for the card's input and output words
// (and that it leaves alone while no card is connected), a failing input read, a
// handle that the library no longer knows, the filter field rewritten by every
// tick, a failing output read-back and its one box, the output word after the
// check boxes and the all-outputs buttons, and the two filter buttons with and
// without a card. Each scenario runs in a fresh process of the program
// (dialog_launcher.cpp).
#include <windows.h>

#include <QVRDeviceApi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DialogAgent.h"
#include "ScenarioSupport.h"
#include "SimLog.h"
#include "resource.h"

namespace {

const wchar_t LIBRARY_NAME[] = L"QVRDevice_x64D.dll";
const UCHAR BOARD_TYPE = 1;

const wchar_t READ_BACK_FAILED[] = L"ReadBackLine_dW函数执行失败！";

const char DI_READ[] = "QX_QVR_DI_ReadLine_dW";
const char DO_READ_BACK[] = "QX_QVR_DO_ReadBackLine_dW";
const char DO_WRITE[] = "QX_QVR_DO_WriteLine_dW";
const char SET_FILTER[] = "QX_QVR_DI_SetFilter";
const char GET_FILTER[] = "QX_QVR_DI_GetFilter";

/////////////////////////////////////////////////////////////////////////////
// Lamps

// Sixteen lamps as a person reads them from line 0 to line 15: 'G' green, 'R'
// red; blanks only group them in fours.
std::vector<Lamp> Lamps(const char* pszLamps)
{
	std::vector<Lamp> lamps;
	for (const char* p = pszLamps; *p != '\0'; p++)
	{
		if (*p == 'G')
			lamps.push_back(Lamp::Green);
		else if (*p == 'R')
			lamps.push_back(Lamp::Red);
	}
	EXPECT_EQ(size_t(LINES), lamps.size()) << "lamps \"" << pszLamps << "\"";
	return lamps;
}

const char ALL_RED[] = "RRRR RRRR RRRR RRRR";
const char ALL_GREEN[] = "GGGG GGGG GGGG GGGG";

std::vector<Lamp> InputLamps()
{
	return LampsOf(IDC_LAMP_DI0, LINES);
}

std::vector<Lamp> OutputLamps()
{
	return LampsOf(IDC_LAMP_DO0, LINES);
}

/////////////////////////////////////////////////////////////////////////////
// The card

// The outputs as the card holds them.
LineWord CardOutputs()
{
	return LineWord(CardRegister(REG_DO_HI)) << 8 | CardRegister(REG_DO_LO);
}

std::vector<Transfer> CardTransfers()
{
	std::vector<Transfer> transfers;
	OnUi([&] { transfers = LoggedTransfers(SLOT); });
	return transfers;
}

std::vector<Transfer> CardWrites()
{
	std::vector<Transfer> writes;
	for (const Transfer& t : CardTransfers())
		if (t.cOp == 'W')
			writes.push_back(t);
	return writes;
}

std::vector<Transfer> TransfersOf(ULONG nReg)
{
	std::vector<Transfer> transfers;
	for (const Transfer& t : CardTransfers())
		if (t.nReg == nReg)
			transfers.push_back(t);
	return transfers;
}

std::vector<CH367SimCall> BridgeCalls()
{
	std::vector<CH367SimCall> calls;
	OnUi([&] { calls = LoggedCalls(); });
	return calls;
}

// One card, in slot 0, opened with "打开"; its registers as given before the
// open. Returns the handle that the program got.
DeviceHandle OpenCard(LineWord dwInputs = 0, LineWord dwOutputs = 0)
{
	return OpenFreshCard(BOARD_TYPE, [=] { SetCardLines(dwInputs, dwOutputs); });
}

/////////////////////////////////////////////////////////////////////////////
// Library calls

std::vector<LibraryCall> CallsNamed(const std::string& strName)
{
	std::vector<LibraryCall> named;
	for (const LibraryCall& call : Calls())
		if (call.strName == strName)
			named.push_back(call);
	return named;
}

// The words that the check boxes and the all-outputs buttons wrote since the
// records were cleared, each checked for the board type and the handle.
std::vector<LineWord> WrittenWords(long long nBoardType, DeviceHandle hDevice)
{
	std::vector<LineWord> words;
	for (const LibraryCall& call : CallsNamed(DO_WRITE))
	{
		EXPECT_EQ(3u, call.args.size()) << testing::PrintToString(call);
		if (call.args.size() != 3)
			continue;
		EXPECT_EQ(nBoardType, call.args[0]) << testing::PrintToString(call);
		EXPECT_EQ(hDevice, call.args[1]) << testing::PrintToString(call);
		words.push_back(LineWord(call.args[2]));
	}
	return words;
}

// A call with one pointer argument after the board type and the handle: its
// result and the value stored there.
struct Reading
{
	long long nResult;
	long long nStored;
};

bool operator==(const Reading& a, const Reading& b)
{
	return a.nResult == b.nResult && a.nStored == b.nStored;
}

void PrintTo(const Reading& reading, std::ostream* os)
{
	*os << "result " << reading.nResult << ", stored 0x" << std::hex << reading.nStored << std::dec;
}

std::vector<Reading> ReadingsOf(const std::string& strName, long long nBoardType, DeviceHandle hDevice)
{
	std::vector<Reading> readings;
	for (const LibraryCall& call : CallsNamed(strName))
	{
		EXPECT_EQ(3u, call.args.size()) << testing::PrintToString(call);
		EXPECT_EQ(1u, call.outs.size()) << testing::PrintToString(call);
		if (call.args.size() != 3 || call.outs.size() != 1)
			continue;
		EXPECT_EQ(nBoardType, call.args[0]) << testing::PrintToString(call);
		EXPECT_EQ(hDevice, call.args[1]) << testing::PrintToString(call);
		EXPECT_NE(0, call.args[2]) << "a pointer to the caller's word";
		readings.push_back({ call.nResult, call.outs[0] });
	}
	return readings;
}

// Every tick since the records were cleared made the two reads of the refresh,
// in this order, with these results, and nothing else.
void ExpectRefreshTicks(DeviceHandle hDevice, Reading input, Reading output)
{
	const std::vector<LibraryCall> calls = Calls();
	ASSERT_GE(calls.size(), 2u) << "no tick made its reads";
	for (size_t i = 0; i < calls.size(); i++)
	{
		SCOPED_TRACE(testing::Message() << "call " << i << ": " << testing::PrintToString(calls[i]));
		ASSERT_EQ(i % 2 == 0 ? DI_READ : DO_READ_BACK, calls[i].strName);
		ASSERT_EQ(3u, calls[i].args.size());
		ASSERT_EQ(1u, calls[i].outs.size());
		EXPECT_EQ(BOARD_TYPE, calls[i].args[0]);
		EXPECT_EQ(hDevice, calls[i].args[1]);
		const Reading expected = i % 2 == 0 ? input : output;
		EXPECT_EQ(expected, (Reading{ calls[i].nResult, calls[i].outs[0] }));
	}
}

/////////////////////////////////////////////////////////////////////////////
// Boxes

std::string Printed(const std::vector<std::wstring>& texts)
{
	std::string str;
	for (const std::wstring& strText : texts)
		str += "\"" + Utf8(strText) + "\" ";
	return str;
}

/////////////////////////////////////////////////////////////////////////////
// The refresh while no card is connected

TEST(Dio, RefreshMakesNoCallAndLeavesTheLampsWhileNotConnected)
{
	// Right after start: the simulator's card walks its inputs, nobody looks.
	EXPECT_TRUE(WaitTicks(5));
	EXPECT_EQ(std::vector<LibraryCall>{}, Calls());
	EXPECT_EQ(std::vector<CH367SimCall>{}, BridgeCalls());
	EXPECT_EQ(Lamps(ALL_RED), InputLamps());
	EXPECT_EQ(Lamps(ALL_RED), OutputLamps());
	// A text that the person did not type, which an exchange would rewrite.
	SetFieldText(IDC_EDIT_FILTER_TIME, L"77x");
	EXPECT_TRUE(WaitTicks(3));
	EXPECT_EQ(L"77x", Text(IDC_EDIT_FILTER_TIME)) << "no exchange while not connected";

	// Connected, the lamps follow the card and the field is rewritten.
	const DeviceHandle hDevice = OpenCard(0x0005, 0x8001);
	EXPECT_TRUE(WaitTicks(2));
	EXPECT_EQ(Lamps("GRGR RRRR RRRR RRRR"), InputLamps());
	EXPECT_EQ(Lamps("GRRR RRRR RRRR RRRG"), OutputLamps());
	EXPECT_EQ(L"10", Text(IDC_EDIT_FILTER_TIME));

	// Closed with "关闭": the lamps keep what they showed last, whatever the card does.
	Click(IDC_BTN_CLOSE);
	EXPECT_EQ(std::vector<LibraryCall>{ LibCall("QX_QVR_DeviceClose", { hDevice }) },
	          CallsExcept({ "QX_QVR_DeviceOpen", "QX_QVR_Module_ConnectSts", DI_READ, DO_READ_BACK }));
	ClearRecords();
	SetCardLines(0xFFFF, 0x0000);
	SetFieldText(IDC_EDIT_FILTER_TIME, L"55");
	EXPECT_TRUE(WaitTicks(5));
	EXPECT_EQ(std::vector<LibraryCall>{}, Calls());
	EXPECT_EQ(std::vector<CH367SimCall>{}, BridgeCalls());
	EXPECT_EQ(Lamps("GRGR RRRR RRRR RRRR"), InputLamps());
	EXPECT_EQ(Lamps("GRRR RRRR RRRR RRRG"), OutputLamps());
	EXPECT_EQ(L"55", Text(IDC_EDIT_FILTER_TIME));
	EXPECT_EQ(0u, Boxes().size()) << Printed(TextsOf(Boxes()));
}

/////////////////////////////////////////////////////////////////////////////
// The lamps for given words

struct LampWord
{
	LineWord dwWord;
	const char* pszLamps; // lines 0 to 15
};

const LampWord LAMP_WORDS[] = {
	{ 0x0005, "GRGR RRRR RRRR RRRR" },
	{ 0x8001, "GRRR RRRR RRRR RRRG" },
	{ 0x0000, "RRRR RRRR RRRR RRRR" },
	{ 0xFFFF, "GGGG GGGG GGGG GGGG" },
	{ 0x00FF, "GGGG GGGG RRRR RRRR" },
	{ 0xFF00, "RRRR RRRR GGGG GGGG" },
	{ 0x0180, "RRRR RRRG GRRR RRRR" },
	{ 0x4002, "RGRR RRRR RRRR RRGR" },
	{ 0xA5A5, "GRGR RGRG GRGR RGRG" },
};

TEST(Dio, LampsShowTheInputAndOutputWordsOfTheCard)
{
	const DeviceHandle hDevice = OpenCard();
	const size_t nWords = sizeof(LAMP_WORDS) / sizeof(LAMP_WORDS[0]);
	for (size_t i = 0; i < nWords; i++)
	{
		// Each word as the inputs, the next one as the outputs.
		const LampWord& input = LAMP_WORDS[i];
		const LampWord& output = LAMP_WORDS[(i + 1) % nWords];
		SCOPED_TRACE(testing::Message() << std::hex << "inputs 0x" << input.dwWord << ", outputs 0x" << output.dwWord);
		SetCardLines(input.dwWord, output.dwWord);
		ClearRecords();
		EXPECT_TRUE(WaitTicks(2));
		EXPECT_EQ(Lamps(input.pszLamps), InputLamps());
		EXPECT_EQ(Lamps(output.pszLamps), OutputLamps());

		ExpectRefreshTicks(hDevice, { RC_OK, input.dwWord }, { RC_OK, output.dwWord });
		// Each tick reads the high register of a group before its low one, the inputs first.
		const std::vector<Transfer> tick = { R(REG_DI_HI, UCHAR(input.dwWord >> 8)), R(REG_DI_LO, UCHAR(input.dwWord)),
		                                     R(REG_DO_HI, UCHAR(output.dwWord >> 8)), R(REG_DO_LO, UCHAR(output.dwWord)) };
		const std::vector<Transfer> transfers = CardTransfers();
		ASSERT_GE(transfers.size(), tick.size());
		for (size_t n = 0; n < transfers.size(); n++)
			EXPECT_EQ(tick[n % tick.size()], transfers[n]) << "transfer " << n;
	}
	// Lamp by lamp: inputs 0x0005 light 1094 and 1096, outputs 0x8001 light 1110 and 1125.
	SetCardLines(0x0005, 0x8001);
	EXPECT_TRUE(WaitTicks(2));
	for (int n = 0; n < LINES; n++)
	{
		EXPECT_EQ(n == 0 || n == 2 ? Lamp::Green : Lamp::Red, LampOf(IDC_LAMP_DI0 + n)) << "lamp " << IDC_LAMP_DI0 + n;
		EXPECT_EQ(n == 0 || n == 15 ? Lamp::Green : Lamp::Red, LampOf(IDC_LAMP_DO0 + n)) << "lamp " << IDC_LAMP_DO0 + n;
	}
	EXPECT_EQ(Lamp::Green, LampOf(1094));
	EXPECT_EQ(Lamp::Green, LampOf(1096));
	EXPECT_EQ(Lamp::Green, LampOf(1110));
	EXPECT_EQ(Lamp::Green, LampOf(1125));
	EXPECT_EQ(0u, Boxes().size()) << Printed(TextsOf(Boxes()));
}

TEST(Dio, AFailingInputReadTurnsTheInputLampsRedWithoutAMessage)
{
	const DeviceHandle hDevice = OpenCard(0xFFFF, 0x00FF);
	EXPECT_TRUE(WaitTicks(2));
	EXPECT_EQ(Lamps(ALL_GREEN), InputLamps());

	// The high register is read first; a failure of either leaves the word unstored.
	for (ULONG nReg : { REG_DI_HI, REG_DI_LO })
	{
		SCOPED_TRACE(testing::Message() << "reads of register " << nReg << " fail");
		FailReads(nReg, true);
		ClearRecords();
		EXPECT_TRUE(WaitTicks(3));
		EXPECT_EQ(Lamps(ALL_RED), InputLamps());
		EXPECT_EQ(Lamps("GGGG GGGG RRRR RRRR"), OutputLamps()) << "the outputs are still shown";
		ExpectRefreshTicks(hDevice, { RC_IO_FAILED, 0 }, { RC_OK, 0x00FF });
		const std::vector<Transfer> inputs = nReg == REG_DI_HI ? std::vector<Transfer>{ RFail(REG_DI_HI) }
		                                                       : std::vector<Transfer>{ R(REG_DI_HI, 0xFF), RFail(REG_DI_LO) };
		const std::vector<Transfer> transfers = CardTransfers();
		EXPECT_EQ(inputs, std::vector<Transfer>(transfers.begin(), transfers.begin() + std::min(transfers.size(), inputs.size())));

		FailReads(nReg, false);
		EXPECT_TRUE(WaitTicks(2));
		EXPECT_EQ(Lamps(ALL_GREEN), InputLamps());
	}
	EXPECT_EQ(0u, Boxes().size()) << Printed(TextsOf(Boxes()));
}

/////////////////////////////////////////////////////////////////////////////
// A handle that the library does not know

// The card closed behind the dialog's back by another caller of the library in
// the program's process: the dialog still says connected and holds the handle.
void CloseInTheLibrary(DeviceHandle hDevice)
{
	int nClosed = -1;
	OnUi([&] {
		typedef int (QX_QVR_CALL *PFN_CLOSE)(DeviceHandle);
		const PFN_CLOSE pfnClose = reinterpret_cast<PFN_CLOSE>(reinterpret_cast<void*>(
			::GetProcAddress(::GetModuleHandleW(LIBRARY_NAME), "QX_QVR_DeviceClose")));
		if (pfnClose != NULL)
			nClosed = pfnClose(hDevice);
	});
	ASSERT_EQ(1, nClosed) << "the library closed the card";
}

TEST(Dio, AHandleThatTheLibraryDoesNotKnowTurnsAllLampsRedAndTheWordToZero)
{
	const DeviceHandle hDevice = OpenCard(0x0F0F, 0x00F0);
	EXPECT_TRUE(WaitTicks(2));
	ClearRecords();
	Click(IDC_CHECK_DO0);
	EXPECT_EQ(std::vector<LineWord>{ 0x00F1 }, WrittenWords(BOARD_TYPE, hDevice)) << "the word read back, with output 0";
	EXPECT_TRUE(WaitTicks(2));
	EXPECT_EQ(Lamps("GGGG RRRR GGGG RRRR"), InputLamps());
	EXPECT_EQ(Lamps("GRRR GGGG RRRR RRRR"), OutputLamps());

	CloseInTheLibrary(hDevice);
	ClearRecords();
	SetFieldText(IDC_EDIT_FILTER_TIME, L"77");
	EXPECT_TRUE(WaitTicks(3));
	EXPECT_EQ(Lamps(ALL_RED), InputLamps());
	EXPECT_EQ(Lamps(ALL_RED), OutputLamps());
	ExpectRefreshTicks(hDevice, { RC_OK, 0 }, { RC_OK, 0 });
	EXPECT_EQ(L"10", Text(IDC_EDIT_FILTER_TIME)) << "each tick still exchanges towards the controls";

	// The word is 0 now: a tick of "DO2" writes its bit alone, and nothing reaches the card.
	ClearRecords();
	Click(IDC_CHECK_DO0 + 2);
	EXPECT_EQ(std::vector<LineWord>{ 0x0004 }, WrittenWords(BOARD_TYPE, hDevice));
	EXPECT_EQ(std::vector<CH367SimCall>{}, BridgeCalls());
	EXPECT_EQ(0x00F1u, CardOutputs());
	EXPECT_EQ(0u, Boxes().size()) << Printed(TextsOf(Boxes()));
}

/////////////////////////////////////////////////////////////////////////////
// The filter field under the refresh

// What the person types into the filter field stays there, whatever the ticks,
// until an exchange from the controls takes it; a text that the person did not
// type is rewritten from the filter time by every tick.
TEST(Dio, TextTypedIntoTheFilterFieldStaysUntilItIsTaken)
{
	const DeviceHandle hDevice = OpenCard();
	for (const wchar_t* pszTyped : { L"77", L"abc", L"", L"010", L"10", L"300" })
	{
		SCOPED_TRACE(testing::Message() << "typed \"" << Utf8(pszTyped) << "\"");
		Type(IDC_EDIT_FILTER_TIME, pszTyped);
		EXPECT_TRUE(WaitTicks(3));
		EXPECT_EQ(pszTyped, Text(IDC_EDIT_FILTER_TIME));
		// "获取滤波时间" writes the fields but leaves it too.
		Click(IDC_BTN_GET_FILTER);
		EXPECT_EQ(pszTyped, Text(IDC_EDIT_FILTER_TIME));
	}
	EXPECT_EQ(0u, Boxes().size()) << Printed(TextsOf(Boxes()));

	// Typed, then "设置滤波时间" after many ticks: the typed value is set.
	struct Case
	{
		const wchar_t* pszTyped;
		UCHAR bySent;
		const wchar_t* pszShown; // once taken, the ticks write the filter time
	};
	for (const Case& c : { Case{ L"50", 50, L"50" }, Case{ L"050", 50, L"50" }, Case{ L" 7 ", 7, L"7" } })
	{
		SCOPED_TRACE(testing::Message() << "typed \"" << Utf8(c.pszTyped) << "\"");
		Type(IDC_EDIT_FILTER_TIME, c.pszTyped);
		EXPECT_TRUE(WaitTicks(5));
		ClearRecords();
		Click(IDC_BTN_SET_FILTER);
		EXPECT_EQ(std::vector<LibraryCall>{ LibCall(SET_FILTER, { BOARD_TYPE, hDevice, c.bySent }) }, CallsNamed(SET_FILTER));
		EXPECT_EQ(std::vector<Transfer>{ W(REG_DI_FILTER, c.bySent) }, TransfersOf(REG_DI_FILTER));
		EXPECT_TRUE(WaitTicks(2));
		EXPECT_EQ(c.pszShown, Text(IDC_EDIT_FILTER_TIME));
	}

	// Taken by another handler's exchange ("应用" reads the fields in): the same.
	Type(IDC_EDIT_FILTER_TIME, L"0033");
	Select(IDC_COMBO_FUNCTION, 1);
	Click(IDC_BTN_APPLY);
	EXPECT_TRUE(WaitTicks(2));
	EXPECT_EQ(L"33", Text(IDC_EDIT_FILTER_TIME));

	// A text that the person did not type is the dialog's: the ticks rewrite it.
	SetFieldText(IDC_EDIT_FILTER_TIME, L"5");
	EXPECT_TRUE(WaitTicks(2));
	EXPECT_EQ(L"33", Text(IDC_EDIT_FILTER_TIME));
	EXPECT_EQ(0u, Boxes().size()) << Printed(TextsOf(Boxes()));
	EXPECT_EQ(7, CardRegister(REG_DI_FILTER)) << "only \"设置滤波时间\" sets the filter";
}

/////////////////////////////////////////////////////////////////////////////
// A failing output read-back

TEST(Dio, AFailingReadBackShowsOneBoxAndNoneWhileItIsOpenOrWhileTheFailureLasts)
{
	const DeviceHandle hDevice = OpenCard(0x0003, 0x0081);
	EXPECT_TRUE(WaitTicks(2));
	EXPECT_EQ(Lamps("GRRR RRRG RRRR RRRR"), OutputLamps());

	HoldBoxes(true);
	FailReads(REG_DO_HI, true);
	AgentBox box;
	ASSERT_TRUE(WaitBox(&box));
	ExpectDialogBox(READ_BACK_FAILED, box);
	EXPECT_TRUE(box.bDialogVisible);

	// While it is open: ticks go on, the inputs are followed, the read-back is
	// tried again and fails, and no further box opens.
	ClearRecords();
	for (const LampWord& input : { LampWord{ 0x0100, "RRRR RRRR GRRR RRRR" }, LampWord{ 0x8421, "GRRR RGRR RRGR RRRG" },
	                               LampWord{ 0x0000, ALL_RED } })
	{
		SetCardLines(input.dwWord, 0x5A5A);
		EXPECT_TRUE(WaitTicks(5));
		EXPECT_EQ(Lamps(input.pszLamps), InputLamps()) << std::hex << "inputs 0x" << input.dwWord;
		EXPECT_EQ(Lamps("GRRR RRRG RRRR RRRR"), OutputLamps()) << "the output lamps stay";
		EXPECT_TRUE(::IsWindowVisible(box.hWnd)) << "the box is still open";
	}
	EXPECT_LE(15u, CallsNamed(DI_READ).size());
	const std::vector<Reading> readBacksInBox = ReadingsOf(DO_READ_BACK, BOARD_TYPE, hDevice);
	EXPECT_LE(15u, readBacksInBox.size()) << "the read-back is tried on every tick";
	for (const Reading& reading : readBacksInBox)
		EXPECT_EQ((Reading{ RC_IO_FAILED, 0 }), reading);
	EXPECT_EQ(std::vector<LibraryCall>{}, CallsExcept(REFRESH_CALLS));
	EXPECT_EQ(std::vector<std::wstring>{ READ_BACK_FAILED }, TextsOf(Boxes())) << Printed(TextsOf(Boxes()));

	// Closed while the failure lasts: the read-backs fail without a box, and
	// nothing of the outputs changes: lamps, word, fields.
	EXPECT_TRUE(DismissBox());
	EXPECT_TRUE(WaitIdle());
	ClearRecords();
	SetFieldText(IDC_EDIT_FILTER_TIME, L"77");
	SetCardLines(0x0404, 0x5A5A);
	EXPECT_TRUE(WaitTicks(10));
	EXPECT_EQ(std::vector<std::wstring>{ READ_BACK_FAILED }, TextsOf(Boxes())) << Printed(TextsOf(Boxes()));
	EXPECT_EQ(0u, OpenWindows().size()) << "no box is open";
	EXPECT_EQ(Lamps("RRGR RRRR RRGR RRRR"), InputLamps()) << "the inputs are still followed";
	EXPECT_EQ(Lamps("GRRR RRRG RRRR RRRR"), OutputLamps());
	EXPECT_EQ(L"77", Text(IDC_EDIT_FILTER_TIME)) << "a failing tick exchanges nothing";
	const std::vector<Reading> readBacks = ReadingsOf(DO_READ_BACK, BOARD_TYPE, hDevice);
	EXPECT_LE(9u, readBacks.size()) << "the outputs are read back on every tick";
	for (const Reading& reading : readBacks)
		EXPECT_EQ((Reading{ RC_IO_FAILED, 0 }), reading);
	// The word is still the one read back last, 0x0081: "DO4" adds its bit to it.
	ClearRecords();
	Click(IDC_CHECK_DO0 + 4);
	EXPECT_EQ(std::vector<LineWord>{ 0x0091 }, WrittenWords(BOARD_TYPE, hDevice));
	EXPECT_EQ(0x0091u, CardOutputs());
	EXPECT_TRUE(WaitTicks(3));
	EXPECT_EQ(Lamps("GRRR RRRG RRRR RRRR"), OutputLamps()) << "the card's new outputs are not read";
	EXPECT_EQ(1u, Boxes().size()) << Printed(TextsOf(Boxes()));
}

TEST(Dio, AReadBackThatFailsAgainAfterItRecoveredShowsANewBox)
{
	const DeviceHandle hDevice = OpenCard(0x0000, 0x0010);
	EXPECT_TRUE(WaitTicks(2));

	// The low register fails this time, after the high one was read.
	FailReads(REG_DO_LO, true);
	EXPECT_TRUE(WaitTicks(3));
	EXPECT_EQ(std::vector<std::wstring>{ READ_BACK_FAILED }, TextsOf(Boxes())) << Printed(TextsOf(Boxes()));
	ClearRecords();
	EXPECT_TRUE(WaitTicks(8));
	EXPECT_EQ(1u, Boxes().size()) << "the lasting failure is not shown again: " << Printed(TextsOf(Boxes()));
	// Each tick reads the high register, then fails on the low one.
	std::vector<Transfer> readBacks;
	for (const Transfer& t : CardTransfers())
		if (t.nReg == REG_DO_LO || t.nReg == REG_DO_HI)
			readBacks.push_back(t);
	ASSERT_LE(2u, readBacks.size());
	for (size_t n = 0; n < readBacks.size(); n++)
		EXPECT_EQ(n % 2 == 0 ? R(REG_DO_HI, 0x00) : RFail(REG_DO_LO), readBacks[n]) << "transfer " << n;

	// Recovered: the outputs are shown again, and the fields rewritten.
	FailReads(REG_DO_LO, false);
	SetCardLines(0x0000, 0x0300);
	SetFieldText(IDC_EDIT_FILTER_TIME, L"77");
	ClearRecords();
	EXPECT_TRUE(WaitTicks(3));
	EXPECT_EQ(Lamps("RRRR RRRR GGRR RRRR"), OutputLamps());
	EXPECT_EQ(L"10", Text(IDC_EDIT_FILTER_TIME));
	for (const Reading& reading : ReadingsOf(DO_READ_BACK, BOARD_TYPE, hDevice))
		EXPECT_EQ((Reading{ RC_OK, 0x0300 }), reading);
	EXPECT_EQ(1u, Boxes().size()) << Printed(TextsOf(Boxes()));

	// A new failure is a new box, once.
	FailReads(REG_DO_LO, true);
	EXPECT_TRUE(WaitTicks(8));
	const std::vector<AgentBox> boxes = Boxes();
	ASSERT_EQ(2u, boxes.size()) << Printed(TextsOf(Boxes()));
	ExpectDialogBox(READ_BACK_FAILED, boxes[1]);
	EXPECT_EQ(Lamps("RRRR RRRR GGRR RRRR"), OutputLamps());
}

TEST(Dio, AReadBackFailureIsShownAgainAfterTheCardIsOpenedAnew)
{
	const DeviceHandle hFirst = OpenCard(0x0000, 0x0001);
	EXPECT_TRUE(WaitTicks(2));
	FailReads(REG_DO_HI, true);
	EXPECT_TRUE(WaitTicks(5));
	EXPECT_EQ(std::vector<std::wstring>{ READ_BACK_FAILED }, TextsOf(Boxes())) << Printed(TextsOf(Boxes()));

	// "打开" again while the failure lasts: the new handle's failure is shown once.
	ClearRecords();
	Click(IDC_BTN_OPEN);
	const std::vector<LibraryCall> opens = CallsNamed("QX_QVR_DeviceOpen");
	ASSERT_EQ(1u, opens.size()) << testing::PrintToString(Calls());
	const DeviceHandle hSecond = opens[0].nResult;
	EXPECT_NE(0, hSecond);
	EXPECT_NE(hFirst, hSecond);
	ClearRecords();
	EXPECT_TRUE(WaitTicks(8));
	const std::vector<AgentBox> boxes = Boxes();
	ASSERT_EQ(2u, boxes.size()) << Printed(TextsOf(Boxes()));
	ExpectDialogBox(READ_BACK_FAILED, boxes[1]);
	EXPECT_LT(opens[0].nSeq, boxes[1].nSeq);
	const std::vector<Reading> readBacks = ReadingsOf(DO_READ_BACK, BOARD_TYPE, hSecond);
	EXPECT_LE(2u, readBacks.size());
	for (const Reading& reading : readBacks)
		EXPECT_EQ((Reading{ RC_IO_FAILED, 0 }), reading);
	EXPECT_EQ(Lamps("GRRR RRRR RRRR RRRR"), OutputLamps());
}

// What is open over the dialog when the read-back starts to fail.
enum class Over { Prompt, FailedBox, AboutBox };

void PrintTo(Over over, std::ostream* os)
{
	*os << (over == Over::Prompt ? "the framework's prompt" : over == Over::FailedBox ? "\"设置失败！\"" : "the About box");
}

TEST(Dio, AReadBackFailureIsShownOnlyOnceNothingElseIsOpenOverTheDialog)
{
	const DeviceHandle hDevice = OpenCard(0x0001, 0x0002);
	EXPECT_TRUE(WaitTicks(2));
	HoldBoxes(true);

	for (Over over : { Over::Prompt, Over::FailedBox, Over::AboutBox })
	{
		SCOPED_TRACE(testing::PrintToString(over));
		const size_t nBoxes = Boxes().size();
		std::vector<std::wstring> boxes; // what opens before the failure's box
		HWND hOver = NULL;
		if (over == Over::AboutBox)
		{
			SysCommand(IDM_ABOUTBOX);
			AgentWindow about;
			ASSERT_TRUE(WaitWindow(&about));
			hOver = about.hWnd;
		}
		else
		{
			{
				InputBatch batch;
				Type(IDC_EDIT_FILTER_TIME, over == Over::Prompt ? L"abc" : L"200");
				Click(IDC_BTN_SET_FILTER);
			}
			// The input settles once the held box is open.
			boxes.push_back(over == Over::Prompt ? PromptText(Prompt::NotAnInteger) : std::wstring(SET_FAILED));
			ASSERT_EQ(boxes, TextsOf(BoxesFrom(nBoxes))) << Printed(TextsOf(BoxesFrom(nBoxes)));
			hOver = Boxes()[nBoxes].hWnd;
		}

		// Failing for many ticks while it is open: no box over it, the read-back is
		// tried on every tick, the inputs are followed, the outputs stay.
		FailReads(REG_DO_HI, true);
		SetCardLines(0x0300, 0x0004);
		ClearRecords();
		EXPECT_TRUE(WaitTicks(8));
		EXPECT_EQ(boxes, TextsOf(BoxesFrom(nBoxes))) << "no box over it: " << Printed(TextsOf(BoxesFrom(nBoxes)));
		EXPECT_TRUE(::IsWindowVisible(hOver));
		EXPECT_EQ(Lamps("RRRR RRRR GGRR RRRR"), InputLamps());
		EXPECT_EQ(Lamps("RGRR RRRR RRRR RRRR"), OutputLamps());
		const std::vector<Reading> readBacks = ReadingsOf(DO_READ_BACK, BOARD_TYPE, hDevice);
		EXPECT_LE(8u, readBacks.size());
		for (const Reading& reading : readBacks)
			EXPECT_EQ((Reading{ RC_IO_FAILED, 0 }), reading);

		// Once it is closed, the failure that lasts is shown, alone.
		if (over == Over::AboutBox)
			Key(VK_ESCAPE);
		else
			DismissBox();
		EXPECT_FALSE(::IsWindowVisible(hOver));
		EXPECT_TRUE(WaitTicks(3));
		boxes.push_back(READ_BACK_FAILED);
		ASSERT_EQ(boxes, TextsOf(BoxesFrom(nBoxes))) << Printed(TextsOf(BoxesFrom(nBoxes)));
		const AgentBox failure = Boxes().back();
		ExpectDialogBox(READ_BACK_FAILED, failure);
		EXPECT_EQ(std::vector<HWND>{ failure.hWnd }, OpenWindows());

		// Closed, and the read-back recovered.
		EXPECT_TRUE(DismissBox());
		FailReads(REG_DO_HI, false);
		SetCardLines(0x0001, 0x0002);
		EXPECT_TRUE(WaitTicks(3));
		EXPECT_TRUE(WaitIdle());
		EXPECT_EQ(Lamps("RGRR RRRR RRRR RRRR"), OutputLamps());
		EXPECT_EQ(boxes, TextsOf(BoxesFrom(nBoxes))) << Printed(TextsOf(BoxesFrom(nBoxes)));
	}
}

// A control that holds the mouse in a tracking of its own: the brightness bar
// in a press, a button held down, a dropped list. A box would end that tracking
// in the middle (and Wine's bar would go on stepping by itself), so the
// read-back failure waits, as it waits for other windows, and is shown once the
// mouse is let go. The bar takes the steps of the hold and nothing after it.
TEST(Dio, AReadBackFailureIsShownOnlyOnceNoControlHoldsTheMouse)
{
	const DeviceHandle hDevice = OpenCard(0x0000, 0x0002);
	EXPECT_TRUE(WaitTicks(2));
	struct Hold
	{
		const char* pszWhat;
		std::function<void()> press;
		std::function<void()> release;
	};
	const Hold holds[] = {
		{ "the bar's track held", [] { MouseDown(IDC_SCROLLBAR_INTENSITY, BarTrackBelowThumb()); },
		  [] { MouseUp(IDC_SCROLLBAR_INTENSITY, BarTrackBelowThumb()); } },
		{ "the bar's thumb held", [] { MouseDown(IDC_SCROLLBAR_INTENSITY, BarThumb()); },
		  [] { MouseUp(IDC_SCROLLBAR_INTENSITY, BarThumb()); } },
		// Let go beside it: no click.
		{ "a button held down", [] { MouseDown(IDC_BTN_GET_FILTER, { 10, 5 }); },
		  [] { MouseMove(IDC_BTN_GET_FILTER, { -30, 5 }); MouseUp(IDC_BTN_GET_FILTER, { -30, 5 }); } },
		// Clicked open, closed with Esc.
		{ "a dropped list", [] {
			RECT rect = {};
			OnUi([&] { ::GetClientRect(Item(IDC_COMBO_CHANNEL), &rect); });
			const POINT ptArrow = { rect.right - 5, rect.bottom / 2 };
			MouseDown(IDC_COMBO_CHANNEL, ptArrow);
			MouseUp(IDC_COMBO_CHANNEL, ptArrow);
			OnUi([] { EXPECT_TRUE(::SendMessageW(Item(IDC_COMBO_CHANNEL), CB_GETDROPPEDSTATE, 0, 0)) << "the list is dropped"; });
		  }, [] { Key(VK_ESCAPE); } },
	};
	for (const Hold& h : holds)
	{
		SCOPED_TRACE(h.pszWhat);
		const size_t nBoxes = Boxes().size();
		ClearRecords();
		h.press();
		FailReads(REG_DO_HI, true);
		EXPECT_TRUE(WaitTicks(8));
		EXPECT_EQ(0u, BoxesFrom(nBoxes).size()) << "no box while the mouse is held: " << Printed(TextsOf(BoxesFrom(nBoxes)));
		OnUi([] { EXPECT_TRUE(::GetCapture() != NULL) << "the control still holds the mouse"; });

		// The release is taken before the box opens; the box is closed at once.
		h.release();
		const size_t nCallsHeld = CallsExcept(REFRESH_CALLS).size();
		EXPECT_TRUE(WaitTicks(3));
		const std::vector<AgentBox> boxes = BoxesFrom(nBoxes);
		ASSERT_EQ(std::vector<std::wstring>{ READ_BACK_FAILED }, TextsOf(boxes)) << Printed(TextsOf(boxes));
		ExpectDialogBox(READ_BACK_FAILED, boxes[0]);
		EXPECT_TRUE(WaitTicks(10));
		EXPECT_EQ(1u, BoxesFrom(nBoxes).size()) << Printed(TextsOf(BoxesFrom(nBoxes)));

		// What the hold sent, and nothing after it: the bar, its field and the card agree.
		const std::vector<LibraryCall> calls = CallsExcept(REFRESH_CALLS);
		EXPECT_EQ(nCallsHeld, calls.size()) << "calls after the release: "
		                                    << testing::PrintToString(std::vector<LibraryCall>(calls.begin() + std::min(nCallsHeld, calls.size()), calls.end()));
		for (const LibraryCall& call : calls)
		{
			EXPECT_EQ("QX_QVR_Light_Set_Intensity", call.strName) << testing::PrintToString(call);
			EXPECT_EQ(hDevice, call.args[1]) << testing::PrintToString(call);
			EXPECT_EQ(RC_OK, ResultCode(call.nResult)) << testing::PrintToString(call);
		}
		const int nBrightness = BRIGHTNESS_MAX - ScrollPos(IDC_SCROLLBAR_INTENSITY);
		EXPECT_EQ(nBrightness, CardRegister(RegIntensity(0)));
		if (!calls.empty())
		{
			EXPECT_EQ(nBrightness, calls.back().args.back());
			EXPECT_EQ(std::to_wstring(nBrightness), Text(IDC_EDIT_INTENSITY));
		}
		EXPECT_EQ(std::vector<HWND>{}, OpenWindows());
		EXPECT_TRUE(WaitIdle());

		FailReads(REG_DO_HI, false);
		EXPECT_TRUE(WaitTicks(2));
	}
	// The track was held long enough for the bar's auto-repeat to page down.
	EXPECT_LT(CardRegister(RegIntensity(0)), BRIGHTNESS_MAX - 5);
}

/////////////////////////////////////////////////////////////////////////////
// The check boxes and the all-outputs buttons

// Output n's check box and its bit.
const LineWord DO_MASKS[LINES] = {
	0x0001, 0x0002, 0x0004, 0x0008, 0x0010, 0x0020, 0x0040, 0x0080,
	0x0100, 0x0200, 0x0400, 0x0800, 0x1000, 0x2000, 0x4000, 0x8000,
};

TEST(Dio, EachCheckBoxWritesTheOutputWordWithItsBit)
{
	const DeviceHandle hDevice = OpenCard();
	for (int n = 0; n < LINES; n++)
	{
		SCOPED_TRACE(testing::Message() << "DO" << n << ", check box " << IDC_CHECK_DO0 + n);
		for (bool bTick : { true, false })
		{
			const LineWord dwWord = bTick ? DO_MASKS[n] : 0;
			ClearRecords();
			Click(IDC_CHECK_DO0 + n);
			EXPECT_EQ(bTick ? BST_CHECKED : BST_UNCHECKED, Check(IDC_CHECK_DO0 + n));
			EXPECT_EQ(std::vector<LineWord>{ dwWord }, WrittenWords(BOARD_TYPE, hDevice)) << (bTick ? "ticked" : "unticked");
			EXPECT_EQ((std::vector<Transfer>{ W(REG_DO_LO, UCHAR(dwWord)), W(REG_DO_HI, UCHAR(dwWord >> 8)) }), CardWrites());
		}
	}

	// Ticked one after the other, the bits add up; the lamps show what the card holds.
	ClearRecords();
	for (int n = 0; n < LINES; n++)
		Click(IDC_CHECK_DO0 + n);
	std::vector<LineWord> expected;
	for (int n = 0; n < LINES; n++)
		expected.push_back((DO_MASKS[n] << 1) - 1);
	EXPECT_EQ(expected, WrittenWords(BOARD_TYPE, hDevice));
	EXPECT_TRUE(WaitTicks(2));
	EXPECT_EQ(Lamps(ALL_GREEN), OutputLamps());
	EXPECT_EQ(0xFFFFu, CardOutputs());
	EXPECT_EQ(0u, Boxes().size()) << Printed(TextsOf(Boxes()));
}

std::vector<int> TickedBoxes()
{
	std::vector<int> ticked;
	for (int n = 0; n < LINES; n++)
		if (Check(IDC_CHECK_DO0 + n) == BST_CHECKED)
			ticked.push_back(n);
	return ticked;
}

TEST(Dio, TheAllOutputsButtonsWriteTheWholeWordAndLeaveTheTicks)
{
	const DeviceHandle hDevice = OpenCard();
	ClearRecords();
	Click(IDC_CHECK_DO0 + 3);
	Click(IDC_CHECK_DO0 + 9);
	EXPECT_EQ((std::vector<LineWord>{ 0x0008, 0x0208 }), WrittenWords(BOARD_TYPE, hDevice));

	// "打开所有DO", and at once, before any read-back, unticking "DO3".
	ClearRecords();
	{
		InputBatch batch;
		Click(IDC_BTN_ALL_DO_ON);
		Click(IDC_CHECK_DO0 + 3);
	}
	EXPECT_EQ((std::vector<LineWord>{ 0xFFFFFFFF, 0xFFFFFFF7 }), WrittenWords(BOARD_TYPE, hDevice));
	EXPECT_EQ((std::vector<Transfer>{ W(REG_DO_LO, 0xFF), W(REG_DO_HI, 0xFF), W(REG_DO_LO, 0xF7), W(REG_DO_HI, 0xFF) }),
	          CardWrites());
	EXPECT_EQ(std::vector<int>{ 9 }, TickedBoxes());

	// "打开所有DO" again; the read-back then gives the word the card holds, 0x0000FFFF.
	ClearRecords();
	Click(IDC_BTN_ALL_DO_ON);
	EXPECT_EQ(std::vector<LineWord>{ 0xFFFFFFFF }, WrittenWords(BOARD_TYPE, hDevice));
	EXPECT_EQ(std::vector<int>{ 9 }, TickedBoxes()) << "the ticks are as the user left them";
	EXPECT_TRUE(WaitTicks(2));
	EXPECT_EQ(Lamps(ALL_GREEN), OutputLamps());
	ClearRecords();
	Click(IDC_CHECK_DO0 + 9);
	EXPECT_EQ(std::vector<LineWord>{ 0x0000FDFF }, WrittenWords(BOARD_TYPE, hDevice));
	EXPECT_TRUE(WaitTicks(2));
	EXPECT_EQ(Lamps("GGGG GGGG GRGG GGGG"), OutputLamps());

	// "关闭所有DO" writes 0 and leaves the ticks too.
	Click(IDC_CHECK_DO0 + 0);
	ClearRecords();
	Click(IDC_BTN_ALL_DO_OFF);
	EXPECT_EQ(std::vector<LineWord>{ 0 }, WrittenWords(BOARD_TYPE, hDevice));
	EXPECT_EQ((std::vector<Transfer>{ W(REG_DO_LO, 0), W(REG_DO_HI, 0) }), CardWrites());
	EXPECT_EQ(std::vector<int>{ 0 }, TickedBoxes());
	EXPECT_TRUE(WaitTicks(2));
	EXPECT_EQ(Lamps(ALL_RED), OutputLamps());
	// "DO0" is still ticked: the click unticks it, from the word 0.
	ClearRecords();
	Click(IDC_CHECK_DO0 + 0);
	Click(IDC_CHECK_DO0 + 0);
	EXPECT_EQ((std::vector<LineWord>{ 0x0000, 0x0001 }), WrittenWords(BOARD_TYPE, hDevice));
	EXPECT_EQ(0u, Boxes().size()) << Printed(TextsOf(Boxes()));
}

// An output write that the card does not take is told with "设置失败！" and
// leaves the output word as it was; the check box keeps the person's tick.
TEST(Dio, AnOutputWriteThatFailsIsToldAndLeavesTheWord)
{
	const DeviceHandle hDevice = OpenCard(0x0000, 0x0081);
	EXPECT_TRUE(WaitTicks(2));
	// The read-back fails from now on (its box once), so that only the writes
	// change the word.
	FailReads(REG_DO_HI, true);
	EXPECT_TRUE(WaitTicks(2));
	ASSERT_EQ(std::vector<std::wstring>{ READ_BACK_FAILED }, TextsOf(Boxes()));

	struct Step
	{
		int nID;
		bool bFail;            // the writes of the low output register fail
		LineWord dwWritten;
		std::vector<int> ticked;
	};
	const Step steps[] = {
		{ IDC_CHECK_DO0 + 3, true, 0x0089, { 3 } },  // ticked, not taken
		{ IDC_CHECK_DO0 + 5, false, 0x00A1, { 3, 5 } }, // the word without bit 3
		{ IDC_BTN_ALL_DO_ON, true, 0xFFFFFFFF, { 3, 5 } },
		{ IDC_CHECK_DO0 + 5, false, 0x0081, { 3 } },  // unticked, from the word before
		{ IDC_BTN_ALL_DO_OFF, true, 0x0000, { 3 } },
		{ IDC_CHECK_DO0 + 3, false, 0x0081, {} },     // unticked: bit 3 was never taken
		{ IDC_CHECK_DO0 + 15, true, 0x8081, { 15 } }, // the sleep after it too
		{ IDC_BTN_ALL_DO_OFF, false, 0x0000, { 15 } },
	};
	for (const Step& step : steps)
	{
		SCOPED_TRACE(testing::Message() << "control " << step.nID << (step.bFail ? ", failing" : ""));
		FailWrites(REG_DO_LO, step.bFail);
		const LineWord dwCard = CardOutputs();
		const size_t nBoxes = Boxes().size();
		ClearRecords();
		Click(step.nID);
		EXPECT_EQ(std::vector<LineWord>{ step.dwWritten }, WrittenWords(BOARD_TYPE, hDevice));
		const std::vector<AgentBox> boxes = BoxesFrom(nBoxes);
		if (step.bFail)
		{
			ASSERT_EQ(1u, boxes.size()) << Printed(TextsOf(boxes));
			ExpectDialogBox(SET_FAILED, boxes[0]);
			EXPECT_EQ(std::vector<Transfer>{ WFail(REG_DO_LO, UCHAR(step.dwWritten)) }, CardWrites());
			EXPECT_EQ(dwCard, CardOutputs());
		}
		else
		{
			EXPECT_EQ(0u, boxes.size()) << Printed(TextsOf(boxes));
			EXPECT_EQ(step.dwWritten & 0xFFFF, CardOutputs());
		}
		EXPECT_EQ(step.ticked, TickedBoxes());
	}
}

TEST(Dio, OutputClicksWithoutACardChangeTheWordButReachNoCard)
{
	OnUi([] {
		CH367Sim_Reset();
		CH367Sim_AddCard(SLOT, 0x31, BOARD_TYPE);
	});
	SetCardLines(0x0000, 0x0100);
	ClearRecords();
	struct Step
	{
		int nID;
		LineWord dwWritten;
	};
	const Step steps[] = {
		{ IDC_CHECK_DO0 + 3, 0x00000008 },  // ticked
		{ IDC_CHECK_DO0 + 3, 0x00000000 },  // unticked
		{ IDC_CHECK_DO0 + 3, 0x00000008 },
		{ IDC_BTN_ALL_DO_ON, 0xFFFFFFFF },
		{ IDC_CHECK_DO0 + 3, 0xFFFFFFF7 },  // unticked: no read-back has come between
		{ IDC_CHECK_DO0 + 15, 0xFFFFFFF7 }, // ticked: its bit was set already
		{ IDC_BTN_ALL_DO_OFF, 0x00000000 },
		{ IDC_CHECK_DO0 + 0, 0x00000001 },
	};
	std::vector<LineWord> expected;
	for (const Step& step : steps)
	{
		Click(step.nID);
		expected.push_back(step.dwWritten);
		EXPECT_TRUE(WaitTicks(1));
	}
	EXPECT_EQ(expected, WrittenWords(0, 0)) << "board type 0 and handle 0: no card was opened";
	for (const LibraryCall& call : CallsNamed(DO_WRITE))
		EXPECT_EQ(RC_OK, ResultCode(call.nResult));
	EXPECT_EQ(std::vector<LibraryCall>{}, CallsExcept({ DO_WRITE })) << "no refresh";
	EXPECT_EQ(std::vector<CH367SimCall>{}, BridgeCalls());
	EXPECT_EQ(0x0100u, CardOutputs());
	EXPECT_EQ((std::vector<int>{ 0, 15 }), TickedBoxes());

	// Those bits last until the first read-back after connecting: then the word is the card's.
	Click(IDC_BTN_OPEN);
	const std::vector<LibraryCall> opens = CallsNamed("QX_QVR_DeviceOpen");
	ASSERT_EQ(1u, opens.size());
	const DeviceHandle hDevice = opens[0].nResult;
	ASSERT_NE(0, hDevice);
	EXPECT_TRUE(WaitTicks(2));
	EXPECT_EQ(Lamps("RRRR RRRR GRRR RRRR"), OutputLamps());
	ClearRecords();
	Click(IDC_CHECK_DO0 + 5);
	EXPECT_EQ(std::vector<LineWord>{ 0x0120 }, WrittenWords(BOARD_TYPE, hDevice));
}

/////////////////////////////////////////////////////////////////////////////
// "设置滤波时间"

// One entry in the filter field and "设置滤波时间".
struct SetFilterCase
{
	const wchar_t* pszEntry;
	Prompt prompt;        // the framework's; then nothing is sent
	bool bFailWrite;      // the card fails the filter write
	ResultCode nResult;   // of the call; not RC_OK: "设置失败！"
	UCHAR byRegister;     // the filter register afterwards
};

void PrintTo(const SetFilterCase& c, std::ostream* os)
{
	*os << "\"" << Utf8(c.pszEntry) << "\"" << (c.bFailWrite ? " with a failing write" : "");
}

// "设置滤波时间" with the entry typed: the call (none for a refused entry) and
// the boxes, each checked; the call, if any.
std::vector<LibraryCall> SetFilterWith(const SetFilterCase& c, long long nBoardType, DeviceHandle hDevice)
{
	ClearRecords();
	const size_t nBoxes = Boxes().size();
	Type(IDC_EDIT_FILTER_TIME, c.pszEntry);
	EXPECT_TRUE(WaitTicks(2)) << "ticks between the typing and the click change nothing";
	Click(IDC_BTN_SET_FILTER);

	const std::vector<LibraryCall> sets = CallsNamed(SET_FILTER);
	const std::vector<AgentBox> boxes = BoxesFrom(nBoxes);
	if (c.prompt != Prompt::None)
	{
		EXPECT_EQ(std::vector<LibraryCall>{}, sets) << "a refused entry is not sent";
		EXPECT_EQ(1u, boxes.size()) << Printed(TextsOf(boxes));
		if (!boxes.empty())
			ExpectPrompt(c.prompt, boxes[0]);
		ExpectRefusedField(IDC_EDIT_FILTER_TIME, c.pszEntry);
		return sets;
	}
	const int nValue = std::stoi(c.pszEntry);
	EXPECT_EQ(std::vector<LibraryCall>{ LibCall(SET_FILTER, { nBoardType, hDevice, nValue }) }, sets);
	if (sets.size() != 1)
		return sets;
	EXPECT_EQ(c.nResult, ResultCode(sets[0].nResult));
	if (c.nResult == RC_OK)
	{
		EXPECT_EQ(0u, boxes.size()) << Printed(TextsOf(boxes));
	}
	else
	{
		EXPECT_EQ(1u, boxes.size()) << Printed(TextsOf(boxes));
		if (!boxes.empty())
		{
			ExpectDialogBox(SET_FAILED, boxes[0]);
			EXPECT_LT(sets[0].nSeq, boxes[0].nSeq) << "the box comes after the call";
		}
	}
	return sets;
}

TEST(Dio, SetFilterWithACardSendsAWholeNumberFrom0To255AndTellsARefusal)
{
	const DeviceHandle hDevice = OpenCard();
	const SetFilterCase cases[] = {
		{ L"100", Prompt::None, false, RC_OK, 100 },
		{ L"abc", Prompt::NotAnInteger, false, RC_OK, 100 },
		{ L"200", Prompt::None, false, RC_BAD_ARGUMENT, 100 },
		{ L"127", Prompt::None, false, RC_OK, 127 },
		{ L"128", Prompt::None, false, RC_BAD_ARGUMENT, 127 },
		{ L"300", Prompt::OutOfRange, false, RC_OK, 127 },
		{ L"65600", Prompt::OutOfRange, false, RC_OK, 127 }, // its low 16 bits would be 64
		{ L"65536", Prompt::OutOfRange, false, RC_OK, 127 }, // and these 0
		{ L"", Prompt::NotAnInteger, false, RC_OK, 127 },
		{ L"12x", Prompt::NotAnInteger, false, RC_OK, 127 },
		{ L"-1", Prompt::OutOfRange, false, RC_OK, 127 },
		{ L"0", Prompt::None, false, RC_OK, 0 },
		{ L"255", Prompt::None, false, RC_BAD_ARGUMENT, 0 },
		{ L"50", Prompt::None, true, RC_IO_FAILED, 0 },
	};
	for (const SetFilterCase& c : cases)
	{
		SCOPED_TRACE(testing::PrintToString(c));
		FailWrites(REG_DI_FILTER, c.bFailWrite);
		const std::vector<LibraryCall> sets = SetFilterWith(c, BOARD_TYPE, hDevice);
		const std::vector<Transfer> writes = TransfersOf(REG_DI_FILTER);
		if (sets.empty() || c.nResult == RC_BAD_ARGUMENT)
			EXPECT_EQ(std::vector<Transfer>{}, writes) << "nothing refused reaches the card";
		else
			EXPECT_EQ(std::vector<Transfer>{ c.bFailWrite ? WFail(REG_DI_FILTER, UCHAR(sets[0].args[2])) : W(REG_DI_FILTER, UCHAR(sets[0].args[2])) },
			          writes);
		EXPECT_EQ(c.byRegister, CardRegister(REG_DI_FILTER));
		EXPECT_TRUE(WaitTicks(2));
		EXPECT_EQ(c.pszEntry, Text(IDC_EDIT_FILTER_TIME)) << "the entry stays, refused or not";
	}
}

TEST(Dio, FilterButtonsWithoutACardNeverFailButStillPrompt)
{
	OnUi([] {
		CH367Sim_Reset();
		CH367Sim_AddCard(SLOT, 0x31, BOARD_TYPE);
		CH367Sim_SetRegister(SLOT, REG_DI_FILTER, 200);
	});
	const SetFilterCase cases[] = {
		{ L"100", Prompt::None, false, RC_OK, 200 },
		{ L"200", Prompt::None, false, RC_OK, 200 },
		{ L"300", Prompt::OutOfRange, false, RC_OK, 200 },
		{ L"abc", Prompt::NotAnInteger, false, RC_OK, 200 },
		{ L"65600", Prompt::OutOfRange, false, RC_OK, 200 },
		{ L"-1", Prompt::OutOfRange, false, RC_OK, 200 },
	};
	for (const SetFilterCase& c : cases)
	{
		SCOPED_TRACE(testing::PrintToString(c));
		SetFilterWith(c, 0, 0);
		EXPECT_EQ(std::vector<LibraryCall>{}, CallsExcept({ SET_FILTER }));
		EXPECT_EQ(std::vector<CH367SimCall>{}, BridgeCalls());
		EXPECT_EQ(c.byRegister, CardRegister(REG_DI_FILTER));
	}
	for (const std::wstring& strText : TextsOf(Boxes()))
		EXPECT_NE(SET_FAILED, strText);

	// "获取滤波时间" reads 0 without a card, and leaves the typed entry.
	Type(IDC_EDIT_FILTER_TIME, L"77");
	ClearRecords();
	Click(IDC_BTN_GET_FILTER);
	EXPECT_EQ((std::vector<Reading>{ { RC_OK, 0 } }), ReadingsOf(GET_FILTER, 0, 0));
	EXPECT_EQ(L"滤波时间：0 ", Text(IDC_EDIT_FILTER_READ));
	EXPECT_EQ(L"77", Text(IDC_EDIT_FILTER_TIME));
	// A text that was not typed is rewritten from the member, which the refused
	// range test of "-1" left at -1.
	SetFieldText(IDC_EDIT_FILTER_TIME, L"77");
	Click(IDC_BTN_GET_FILTER);
	EXPECT_EQ(L"-1", Text(IDC_EDIT_FILTER_TIME));
	EXPECT_EQ(std::vector<CH367SimCall>{}, BridgeCalls());
	EXPECT_EQ(200, CardRegister(REG_DI_FILTER));
}

/////////////////////////////////////////////////////////////////////////////
// "获取滤波时间"

TEST(Dio, GetFilterShowsTheRegisterOrTheFailure)
{
	const DeviceHandle hDevice = OpenCard();
	struct Case
	{
		UCHAR byRegister;
		bool bFailRead;
		const wchar_t* pszShown;
		Reading reading;
	};
	const Case cases[] = {
		{ 200, false, L"滤波时间：200 ", { RC_OK, 200 } },
		{ 0, false, L"滤波时间：0 ", { RC_OK, 0 } },
		{ 255, false, L"滤波时间：255 ", { RC_OK, 255 } },
		{ 127, true, L"获取滤波时间失败！ ", { RC_IO_FAILED, 0 } },
		{ 7, false, L"滤波时间：7 ", { RC_OK, 7 } },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << "register " << int(c.byRegister) << (c.bFailRead ? ", its read failing" : ""));
		OnUi([&] {
			CH367Sim_SetRegister(SLOT, REG_DI_FILTER, c.byRegister);
			CH367Sim_FailRegister(SLOT, REG_DI_FILTER, c.bFailRead ? TRUE : FALSE, FALSE);
		});
		ClearRecords();
		Click(IDC_BTN_GET_FILTER);
		EXPECT_EQ(std::vector<Reading>{ c.reading }, ReadingsOf(GET_FILTER, BOARD_TYPE, hDevice));
		EXPECT_EQ(std::vector<Transfer>{ c.bFailRead ? RFail(REG_DI_FILTER) : R(REG_DI_FILTER, c.byRegister) },
		          TransfersOf(REG_DI_FILTER));
		EXPECT_EQ(c.pszShown, Text(IDC_EDIT_FILTER_READ));
		EXPECT_TRUE(WaitTicks(2));
		EXPECT_EQ(c.pszShown, Text(IDC_EDIT_FILTER_READ)) << "the ticks keep it";
	}

	// What "设置滤波时间" wrote is read back.
	OnUi([] { CH367Sim_ClearFaults(); });
	{
		InputBatch batch;
		Type(IDC_EDIT_FILTER_TIME, L"100");
		Click(IDC_BTN_SET_FILTER);
	}
	Click(IDC_BTN_GET_FILTER);
	EXPECT_EQ(L"滤波时间：100 ", Text(IDC_EDIT_FILTER_READ));
	EXPECT_EQ(0u, Boxes().size()) << Printed(TextsOf(Boxes()));
}

} // namespace
