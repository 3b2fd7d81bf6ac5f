// connection_tests.cpp - the buttons "打开", "查询板卡状态" and "关闭" as a person
// uses them: the card number read from its field, the open text, the library's
// and the dialog's boxes of a failed open, a second open, the close and the query
// before and after it. Each scenario runs in a fresh process of the program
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

const wchar_t LIBRARY_APP_NAME[] = L"QVRDevice_x64D";
const wchar_t OPEN_FAILED[] = L"板卡打开失败!!!";
const wchar_t IS_OPEN[] = L"已打开";
const wchar_t NOT_OPEN[] = L"未打开";
const wchar_t GUARD[] = L"请先打开设备！";

// The text of a successful open.
std::wstring OpenText(int nCardNo, int nBoardType)
{
	return L"打开成功!!!  \r\n 当前卡号 =  " + std::to_wstring(nCardNo) + L"  \r\n 板类型 =  " + std::to_wstring(nBoardType) + L"  ";
}

std::vector<LibraryCall> RefreshCalls()
{
	std::vector<LibraryCall> calls;
	for (const LibraryCall& call : Calls())
		if (call.strName == REFRESH_CALLS[0] || call.strName == REFRESH_CALLS[1])
			calls.push_back(call);
	return calls;
}

bool BridgeOpen(ULONG nSlot)
{
	BOOL bOpen = FALSE;
	OnUi([&] { bOpen = CH367Sim_IsOpen(nSlot); });
	return bOpen != FALSE;
}

// Whether the library itself holds the handle open, asked past the program.
bool LibraryConnected(BoardType nBoardType, DeviceHandle hDevice)
{
	typedef unsigned char (QX_QVR_CALL *PFN_CONNECT_STS)(BoardType, DeviceHandle);
	const PFN_CONNECT_STS pfn = reinterpret_cast<PFN_CONNECT_STS>(reinterpret_cast<void*>(
		::GetProcAddress(::GetModuleHandleW(L"QVRDevice_x64D.dll"), "QX_QVR_Module_ConnectSts")));
	EXPECT_NE(static_cast<PFN_CONNECT_STS>(NULL), pfn);
	unsigned char bConnected = 0;
	if (pfn != NULL)
		OnUi([&] { bConnected = pfn(nBoardType, hDevice); });
	return bConnected != 0;
}

LibraryCall ConnectSts(BoardType nBoardType, DeviceHandle hDevice)
{
	return LibCall("QX_QVR_Module_ConnectSts", { nBoardType, hDevice });
}

LibraryCall DeviceOpen(int nCardNo, BoardType nStored)
{
	return LibCall("QX_QVR_DeviceOpen", { nCardNo, nStored });
}

LibraryCall DeviceClose(DeviceHandle hDevice)
{
	return LibCall("QX_QVR_DeviceClose", { hDevice });
}

/////////////////////////////////////////////////////////////////////////////
// A successful open

TEST(Connection, OpenShowsTheThreeLinesOfTheCardAndConnects)
{
	// The simulator as the program starts: card 0 of board type 1. "打开" makes no
	// exchange of the fields, so a refused filter time brings no prompt here.
	Type(IDC_EDIT_FILTER_TIME, L"abc");
	Click(IDC_BTN_OPEN);
	EXPECT_EQ(0u, Boxes().size()) << testing::PrintToString(Boxes());

	const std::wstring strText = Text(IDC_EDIT_INFO);
	EXPECT_EQ(L"打开成功!!!  \r\n 当前卡号 =  0  \r\n 板类型 =  1  ", strText);
	EXPECT_EQ(L"打开成功!!!  ", strText.substr(0, strText.find(L"\r\n")));
	int nLines = 0;
	OnUi([&] { nLines = static_cast<int>(::SendMessageW(Item(IDC_EDIT_INFO), EM_GETLINECOUNT, 0, 0)); });
	EXPECT_EQ(3, nLines);

	// The steps of "关闭" for the handle held (none yet), the open, the query.
	const std::vector<LibraryCall> calls = HandlerCalls();
	ASSERT_EQ((std::vector<LibraryCall>{ ConnectSts(0, 0), DeviceOpen(0, 1), ConnectSts(1, 1000) }), calls);
	EXPECT_EQ(0, calls[0].nResult);
	EXPECT_EQ(1000, calls[1].nResult);
	EXPECT_EQ(1, calls[2].nResult);
	EXPECT_TRUE(BridgeOpen(0));

	// Connected: the refresh runs with the new handle, and the guarded handlers pass.
	ClearCalls();
	EXPECT_TRUE(WaitTicks(2));
	const std::vector<LibraryCall> refresh = RefreshCalls();
	ASSERT_FALSE(refresh.empty());
	for (const LibraryCall& call : refresh)
		EXPECT_EQ((std::vector<long long>{ 1, 1000 }), std::vector<long long>(call.args.begin(), call.args.begin() + 2));
	Click(IDC_BTN_ALL_CHANNELS_OFF);
	EXPECT_EQ(std::vector<LibraryCall>{ LibCall("QX_QVR_Light_Set_AllChStsOnOff", { 1, 1000, CH_STS_OFF }) }, HandlerCalls());
	EXPECT_EQ(0u, Boxes().size());

	// "查询板卡状态" exchanges the fields first: the prompt, then "已打开".
	ClearCalls();
	{
		InputBatch batch;
		Type(IDC_EDIT_FILTER_TIME, L"abc");
		Click(IDC_BTN_QUERY_STATE);
	}
	const std::vector<AgentBox> boxes = Boxes();
	ASSERT_EQ(2u, boxes.size()) << testing::PrintToString(boxes);
	EXPECT_EQ(ProgramString(IDS_PARSE_INT), boxes[0].strText);
	ExpectDialogBox(IS_OPEN, boxes[1]);
	EXPECT_EQ(std::vector<LibraryCall>{ ConnectSts(1, 1000) }, HandlerCalls());
	EXPECT_EQ(OpenText(0, 1), Text(IDC_EDIT_INFO)) << "the query leaves the open text";
}

// The card number as typed into edit 1015 (a whole number, blanks around it and
// a sign allowed), each open replacing the one before.
TEST(Connection, TheCardNumberIsReadFromItsFieldAndEachOpenReplacesTheLast)
{
	OnUi([] {
		CH367Sim_Reset();
		CH367Sim_AddCard(0, 0x31, 5);
		CH367Sim_AddCard(2, 0x30, 9);
		CH367Sim_AddCard(12, 0x31, 0);
	});
	struct Case
	{
		const wchar_t* pszTyped;
		int nCardNo;    // passed to the library
		int nBoardType; // of that card
	};
	const Case cases[] = {
		{ L"2", 2, 9 },
		{ L"0 ", 0, 5 },        // a blank after it
		{ L"  12", 12, 0 },     // leading blanks skipped; board type 0 is a board type
		{ L"+2", 2, 9 },        // a sign
		{ L"-0", 0, 5 },
	};
	BoardType nBoardType = 0;
	DeviceHandle hDevice = 0;
	ULONG nSlot = 0;
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << "typed \"" << Utf8(c.pszTyped) << "\"");
		Type(IDC_EDIT_CARD_NO, c.pszTyped);
		ClearCalls();
		Click(IDC_BTN_OPEN);

		const DeviceHandle hNew = hDevice == 0 ? 1000 : hDevice + 1;
		std::vector<LibraryCall> expected = { ConnectSts(nBoardType, hDevice) };
		if (hDevice != 0)
			expected.push_back(DeviceClose(hDevice));
		expected.push_back(DeviceOpen(c.nCardNo, c.nBoardType));
		expected.push_back(ConnectSts(c.nBoardType, hNew));
		const std::vector<LibraryCall> calls = HandlerCalls();
		EXPECT_EQ(expected, calls);
		if (calls.size() == expected.size())
		{
			EXPECT_EQ(hNew, calls[calls.size() - 2].nResult) << "the handle of the open";
		}
		EXPECT_EQ(OpenText(c.nCardNo, c.nBoardType), Text(IDC_EDIT_INFO));
		EXPECT_EQ(0u, Boxes().size()) << testing::PrintToString(Boxes());
		if (nSlot != ULONG(c.nCardNo))
		{
			EXPECT_FALSE(BridgeOpen(nSlot)) << "the card opened before is closed";
		}
		EXPECT_TRUE(BridgeOpen(ULONG(c.nCardNo)));
		EXPECT_FALSE(LibraryConnected(nBoardType, hDevice)) << "the library no longer holds the handle before";
		EXPECT_TRUE(LibraryConnected(c.nBoardType, hNew));

		nBoardType = c.nBoardType;
		hDevice = hNew;
		nSlot = ULONG(c.nCardNo);
	}
}

// Anything but a whole number that fits 32 signed bits names no card: the
// framework's integer prompt, no library call at all, and the card held stays open.
TEST(Connection, AnEntryThatIsNoWholeNumberBringsThePromptAndOpensNothing)
{
	const BoardType BOARD_TYPE = 5;
	OnUi([] {
		CH367Sim_Reset();
		CH367Sim_AddCard(0, 0x31, 5);
		CH367Sim_AddCard(1, 0x31, 6);
	});
	Click(IDC_BTN_OPEN);
	ASSERT_TRUE(LibraryConnected(BOARD_TYPE, 1000));
	const wchar_t* const entries[] = {
		L"", L" ", L"abc", L"l", L"1e3", L"1x", L"0x1", L"1 2", L"--1", L"-", L"+", L"1.0",
		L"2147483648", L"-2147483649", L"4294967296", L"99999999999",
	};
	for (const wchar_t* pszEntry : entries)
	{
		SCOPED_TRACE(testing::Message() << "typed \"" << Utf8(pszEntry) << "\"");
		Type(IDC_EDIT_CARD_NO, pszEntry);
		const size_t nBoxes = Boxes().size();
		ClearRecords();
		Click(IDC_BTN_OPEN);

		const std::vector<AgentBox> boxes = BoxesFrom(nBoxes);
		ASSERT_EQ(1u, boxes.size()) << testing::PrintToString(boxes);
		ExpectPrompt(Prompt::NotAnInteger, boxes[0]);
		ExpectRefusedField(IDC_EDIT_CARD_NO, pszEntry);
		EXPECT_EQ(std::vector<LibraryCall>{}, HandlerCalls()) << "not even the connection query";
		EXPECT_EQ(std::vector<CH367SimCall>{}, BridgeCallsButReads());
		EXPECT_TRUE(BridgeOpen(0));
		EXPECT_FALSE(BridgeOpen(1));
		EXPECT_TRUE(LibraryConnected(BOARD_TYPE, 1000)) << "the card held stays open";
		EXPECT_EQ(OpenText(0, BOARD_TYPE), Text(IDC_EDIT_INFO));
	}

	// Still connected to the card held: the guarded handlers pass and name it.
	ClearCalls();
	Click(IDC_BTN_ALL_CHANNELS_OFF);
	EXPECT_EQ(std::vector<LibraryCall>{ LibCall("QX_QVR_Light_Set_AllChStsOnOff", { BOARD_TYPE, 1000, CH_STS_OFF }) },
	          HandlerCalls());

	// Corrected, the entry opens its card.
	Type(IDC_EDIT_CARD_NO, L"1");
	ClearCalls();
	Click(IDC_BTN_OPEN);
	EXPECT_EQ((std::vector<LibraryCall>{ ConnectSts(BOARD_TYPE, 1000), DeviceClose(1000), DeviceOpen(1, 6), ConnectSts(6, 1001) }),
	          HandlerCalls());
	EXPECT_EQ(OpenText(1, 6), Text(IDC_EDIT_INFO));
}

/////////////////////////////////////////////////////////////////////////////
// An open that fails

// The card held is closed first, so the card box names no card once the open
// has failed.
TEST(Connection, AFailedOpenShowsTheBoxesEmptiesTheCardBoxAndDisconnects)
{
	const BoardType BOARD_TYPE = 4;
	OnUi([] {
		CH367Sim_Reset();
		CH367Sim_AddCard(0, 0x31, 4);
		CH367Sim_AddCard(1, 0x31, 6);
		CH367Sim_AddCard(3, 0x32, 2); // a bridge of another kind
	});
	struct Case
	{
		const wchar_t* pszTyped;
		int nCardNo;
		bool bFailBaseFetch;           // the I/O base of card 1 cannot be found
		const wchar_t* pszLibraryBox;  // the library's own box first; NULL: none
		BoxIcon libraryIcon;
	};
	const Case cases[] = {
		{ L"-1", -1, false, L"无法打开设备-1,请确保设备已经插入", BoxIcon::Error },
		{ L"7", 7, false, L"无法打开设备7,请确保设备已经插入", BoxIcon::Error }, // an empty slot
		// Whole numbers that name no bridge still go to the library.
		{ L"16", 16, false, L"无法打开设备16,请确保设备已经插入", BoxIcon::Error },
		{ L"255", 255, false, L"无法打开设备255,请确保设备已经插入", BoxIcon::Error },
		{ L" 2147483647 ", 2147483647, false, L"无法打开设备2147483647,请确保设备已经插入", BoxIcon::Error },
		{ L"-2147483648", -2147483647 - 1, false, L"无法打开设备-2147483648,请确保设备已经插入", BoxIcon::Error },
		{ L"1", 1, true, L"未能识别到设备", BoxIcon::Warning },
		{ L"3", 3, false, NULL, BoxIcon::None },
	};
	DeviceHandle hDevice = 0;
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << "card " << c.nCardNo);
		// A card open and connected before the failing open.
		Type(IDC_EDIT_CARD_NO, L"0");
		Click(IDC_BTN_OPEN);
		hDevice = hDevice == 0 ? 1000 : hDevice + 1;
		ASSERT_TRUE(LibraryConnected(BOARD_TYPE, hDevice));
		ASSERT_EQ(OpenText(0, BOARD_TYPE), Text(IDC_EDIT_INFO));
		if (c.bFailBaseFetch)
			OnUi([] { CH367Sim_FailBaseFetch(1, TRUE); });

		const size_t nBoxes = Boxes().size();
		Type(IDC_EDIT_CARD_NO, c.pszTyped);
		ClearCalls();
		Click(IDC_BTN_OPEN);

		const std::vector<AgentBox> boxes = BoxesFrom(nBoxes);
		ASSERT_EQ(c.pszLibraryBox != NULL ? 2u : 1u, boxes.size()) << testing::PrintToString(boxes);
		if (c.pszLibraryBox != NULL)
		{
			EXPECT_EQ(c.pszLibraryBox, boxes[0].strText);
			EXPECT_EQ(LIBRARY_APP_NAME, boxes[0].strCaption);
			EXPECT_EQ(c.libraryIcon, boxes[0].icon);
			EXPECT_EQ(std::vector<int>{ IDOK }, boxes[0].anButtons);
		}
		ExpectDialogBox(OPEN_FAILED, boxes.back());

		// The handle held is closed first; the failed open writes no board type.
		const std::vector<LibraryCall> calls = HandlerCalls();
		ASSERT_EQ((std::vector<LibraryCall>{ ConnectSts(BOARD_TYPE, hDevice), DeviceClose(hDevice), DeviceOpen(c.nCardNo, BOARD_TYPE) }), calls);
		EXPECT_EQ(0, calls[2].nResult);
		if (c.pszLibraryBox != NULL)
		{
			EXPECT_LT(calls[2].nSeq, boxes[0].nSeq) << "the library's box is shown inside the open";
		}
		EXPECT_EQ(L"", Text(IDC_EDIT_INFO)) << "no card is open";
		EXPECT_FALSE(BridgeOpen(0));
		if (c.nCardNo >= 0 && c.nCardNo < 16)
		{
			EXPECT_FALSE(BridgeOpen(ULONG(c.nCardNo)));
		}
		EXPECT_FALSE(LibraryConnected(BOARD_TYPE, hDevice));

		// Not connected: no refresh, and the guard stops the light panel.
		ClearCalls();
		EXPECT_TRUE(WaitTicks(2));
		Click(IDC_BTN_ALL_CHANNELS_ON);
		EXPECT_EQ(std::vector<LibraryCall>{}, Calls());
		EXPECT_EQ(std::vector<std::wstring>{ GUARD }, TextsOf(BoxesFrom(nBoxes + boxes.size())));
		OnUi([] { CH367Sim_FailBaseFetch(1, FALSE); });
	}

	// The handle is now 0 beside the board type of the last successful open.
	ClearCalls();
	Click(IDC_BTN_QUERY_STATE);
	ExpectDialogBox(NOT_OPEN, Boxes().back());
	EXPECT_EQ(std::vector<LibraryCall>{ ConnectSts(BOARD_TYPE, 0) }, HandlerCalls());
}

/////////////////////////////////////////////////////////////////////////////
// "打开" while a card is open

TEST(Connection, OpenAgainClosesTheFirstHandleAndHoldsTheNewOne)
{
	const BoardType BOARD_TYPE = 3;
	OnUi([] {
		CH367Sim_Reset();
		CH367Sim_AddCard(0, 0x31, 3);
		CH367Sim_SetRegister(0, REG_CH_MODE, 0x0F);
	});
	Click(IDC_BTN_OPEN);
	ASSERT_TRUE(LibraryConnected(BOARD_TYPE, 1000));

	ClearRecords();
	Click(IDC_BTN_OPEN);
	const std::vector<LibraryCall> calls = HandlerCalls();
	ASSERT_EQ((std::vector<LibraryCall>{ ConnectSts(BOARD_TYPE, 1000), DeviceClose(1000), DeviceOpen(0, BOARD_TYPE),
	                                     ConnectSts(BOARD_TYPE, 1001) }), calls);
	EXPECT_EQ(1, calls[0].nResult);
	EXPECT_EQ(1001, calls[2].nResult);
	EXPECT_EQ(1, calls[3].nResult);
	EXPECT_EQ(0u, Boxes().size());
	EXPECT_EQ(OpenText(0, BOARD_TYPE), Text(IDC_EDIT_INFO));

	// Exactly one device open in the library: the new one.
	EXPECT_FALSE(LibraryConnected(BOARD_TYPE, 1000));
	EXPECT_TRUE(LibraryConnected(BOARD_TYPE, 1001));
	const std::vector<CH367SimCall> bridge = BridgeCallsButReads();
	ASSERT_FALSE(bridge.empty());
	EXPECT_EQ(Call(CH367SIM_CLOSE, 0, 0, 0, TRUE), bridge[0]) << "the bridge is closed before it is opened anew";
	EXPECT_TRUE(BridgeOpen(0));

	// The calls that follow name the new handle.
	ClearCalls();
	Click(IDC_BTN_ALL_CHANNELS_ON);
	EXPECT_EQ(std::vector<LibraryCall>{ LibCall("QX_QVR_Light_Set_AllChStsOnOff", { BOARD_TYPE, 1001, CH_STS_ON }) }, HandlerCalls());
	EXPECT_EQ(0x0F, CardRegister(REG_CH_ONOFF));

	ClearCalls();
	Click(IDC_BTN_CLOSE);
	EXPECT_EQ((std::vector<LibraryCall>{ ConnectSts(BOARD_TYPE, 1001), DeviceClose(1001) }), HandlerCalls());
	EXPECT_FALSE(LibraryConnected(BOARD_TYPE, 1001));
	EXPECT_FALSE(BridgeOpen(0));
}

/////////////////////////////////////////////////////////////////////////////
// "关闭" and "查询板卡状态"

TEST(Connection, CloseLeavesTheChannelsAsTheyAreAndTheQueryThenSaysNotOpen)
{
	const BoardType BOARD_TYPE = 2;
	OnUi([] {
		CH367Sim_Reset();
		CH367Sim_AddCard(0, 0x31, 2);
		CH367Sim_SetRegister(0, REG_CH_MODE, 0x0B);
		CH367Sim_SetRegister(0, RegIntensity(0), 99);
	});
	Click(IDC_BTN_OPEN);
	Click(IDC_BTN_ALL_CHANNELS_ON); // channels 0, 1 and 3 on
	ClearRecords();

	Click(IDC_BTN_CLOSE);
	EXPECT_EQ(0u, Boxes().size()) << testing::PrintToString(Boxes());
	const std::vector<LibraryCall> calls = HandlerCalls();
	ASSERT_EQ((std::vector<LibraryCall>{ ConnectSts(BOARD_TYPE, 1000), DeviceClose(1000) }), calls);
	EXPECT_EQ(1, calls[0].nResult);
	// Only the bridge is closed: no register is written, the channels stay on.
	EXPECT_EQ(std::vector<CH367SimCall>{ Call(CH367SIM_CLOSE, 0, 0, 0, TRUE) }, BridgeCallsButReads());
	EXPECT_EQ(0x0B, CardRegister(REG_CH_ONOFF));
	EXPECT_EQ(99, CardRegister(RegIntensity(0)));
	EXPECT_FALSE(BridgeOpen(0));
	EXPECT_EQ(OpenText(0, BOARD_TYPE), Text(IDC_EDIT_INFO));

	// Not connected any more: the refresh stops.
	ClearCalls();
	EXPECT_TRUE(WaitTicks(3));
	EXPECT_EQ(std::vector<LibraryCall>{}, Calls());

	// The query names the closed handle and says "未打开".
	Click(IDC_BTN_QUERY_STATE);
	ASSERT_EQ(1u, Boxes().size());
	ExpectDialogBox(NOT_OPEN, Boxes()[0]);
	ASSERT_EQ(std::vector<LibraryCall>{ ConnectSts(BOARD_TYPE, 1000) }, HandlerCalls());
	EXPECT_EQ(0, Calls()[0].nResult);

	// The guard stops the light panel.
	ClearCalls();
	Click(IDC_BTN_APPLY);
	ASSERT_EQ(2u, Boxes().size());
	ExpectDialogBox(GUARD, Boxes()[1]);
	EXPECT_EQ(std::vector<LibraryCall>{}, Calls());

	// A second close asks and does nothing else.
	ClearRecords();
	Click(IDC_BTN_CLOSE);
	EXPECT_EQ(std::vector<LibraryCall>{ ConnectSts(BOARD_TYPE, 1000) }, HandlerCalls());
	EXPECT_EQ(std::vector<CH367SimCall>{}, BridgeCallsButReads());
	EXPECT_EQ(2u, Boxes().size()) << testing::PrintToString(Boxes());
}

TEST(Connection, BeforeAnyOpenCloseDoesNothingAndTheQuerySaysNotOpen)
{
	Click(IDC_BTN_CLOSE);
	EXPECT_EQ(0u, Boxes().size()) << testing::PrintToString(Boxes());
	const std::vector<LibraryCall> calls = Calls();
	ASSERT_EQ(std::vector<LibraryCall>{ ConnectSts(0, 0) }, calls);
	EXPECT_EQ(0, calls[0].nResult);
	EXPECT_EQ(std::vector<CH367SimCall>{}, BridgeCallsButReads()) << "no bridge is touched";
	EXPECT_EQ(L"", Text(IDC_EDIT_INFO));

	// Still not connected: no refresh, the guard stops the light panel.
	ClearCalls();
	EXPECT_TRUE(WaitTicks(2));
	Click(IDC_BTN_STROBE_SWITCH);
	EXPECT_EQ(std::vector<LibraryCall>{}, Calls());
	ASSERT_EQ(1u, Boxes().size());
	ExpectDialogBox(GUARD, Boxes()[0]);

	// The query exchanges the fields first: the prompt, then "未打开".
	Type(IDC_EDIT_FILTER_TIME, L"abc");
	Click(IDC_BTN_QUERY_STATE);
	const std::vector<AgentBox> boxes = BoxesFrom(1);
	ASSERT_EQ(2u, boxes.size()) << testing::PrintToString(boxes);
	EXPECT_EQ(ProgramString(IDS_PARSE_INT), boxes[0].strText);
	ExpectDialogBox(NOT_OPEN, boxes[1]);
	EXPECT_EQ(std::vector<LibraryCall>{ ConnectSts(0, 0) }, Calls());
}

} // namespace
