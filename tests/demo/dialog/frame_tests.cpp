// frame_tests.cpp - the main dialog's frame as a person uses it: the dialog as it
// starts, the system menu and the About box, Enter and Esc, every way of closing
// it and what closing does to the card, the minimised window, the refresh inside
// the framework's prompt, and the program's name on its boxes. Each scenario runs
// in a fresh process of the program (dialog_launcher.cpp).
#include <windows.h>

#include <QVRDeviceApi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "DialogAgent.h"
#include "ScenarioSupport.h"
#include "SimLog.h"
#include "resource.h"

namespace {

// EnterRightAfterStartPressesOpen spells this 1 out in its expected text ("板类型 =  1"), so a new
// value must be changed there too.
const UCHAR BOARD_TYPE = 1;

// The dialog's default button as the dialog manager sees it, for failure messages.
std::string DefaultButtonReport()
{
	std::ostringstream report;
	OnUi([&] {
		// DM_GETDEFID packs two things: DC_HASDEFID (0x534B) in the high word and the button's
		// number in the low word. Hexadecimal keeps them apart: button 1000 as the default reads
		// 0x534b03e8, and 0 means there is no default button.
		const LRESULT nDefId = ::SendMessageW(Dialog(), DM_GETDEFID, 0, 0);
		report << "focus on control " << FocusId() << ", DM_GETDEFID 0x" << std::hex << nDefId << ", style of 1000 0x"
		       << ::GetWindowLongW(Item(IDC_BTN_OPEN), GWL_STYLE) << std::dec;
	});
	return report.str();
}

// The lamps that a word of 16 lines shows.
std::vector<Lamp> LampsFor(LineWord dwLines)
{
	std::vector<Lamp> lamps;
	// Bit n belongs to lamp n, lowest bit first: 0x0005 gives green at 0 and 2 and red elsewhere.
	for (int n = 0; n < LINES; n++)
		lamps.push_back((dwLines & (1U << n)) != 0 ? Lamp::Green : Lamp::Red);
	return lamps;
}

void ExpectLamps(LineWord dwInputs, LineWord dwOutputs)
{
	// Both comparisons are EXPECT, so a wrong input row does not hide the state of the output row.
	EXPECT_EQ(LampsFor(dwInputs), LampsOf(IDC_LAMP_DI0, LINES)) << "input lamps for 0x" << std::hex << dwInputs;
	EXPECT_EQ(LampsFor(dwOutputs), LampsOf(IDC_LAMP_DO0, LINES)) << "output lamps for 0x" << std::hex << dwOutputs;
}

// One card, in slot 0, opened with "打开"; returns the handle that the program got.
DeviceHandle OpenCard()
{
	return OpenFreshCard(BOARD_TYPE);
}

// The control number of labels without a number, as a plain template stores it.
const int NO_NUMBER = 0xFFFF;

// The texts of the child windows of a window, with their control numbers (16 bits).
std::vector<std::pair<int, std::wstring>> ChildTexts(HWND hWnd)
{
	std::vector<std::pair<int, std::wstring>> texts;
	OnUi([&] {
		// The walk goes through the direct children in Z order and does not descend into their own
		// children.
		for (HWND hChild = ::GetWindow(hWnd, GW_CHILD); hChild != NULL; hChild = ::GetWindow(hChild, GW_HWNDNEXT))
		{
			// Starting from an empty string makes a child without text count as "". A text of 256
			// characters or more is cut to 255.
			wchar_t szText[256] = L"";
			::GetWindowTextW(hChild, szText, 256);
			// A label's number -1 may come back as 0xFFFFFFFF or as 0xFFFF; LOWORD turns both into
			// 0xFFFF, which is what NO_NUMBER compares with.
			texts.push_back({ LOWORD(::GetDlgCtrlID(hChild)), szText });
		}
	});
	return texts;
}

bool HasText(const std::vector<std::pair<int, std::wstring>>& texts, int nID, const std::wstring& strText)
{
	// Number and text must match in the same child, so the right text on the wrong control does
	// not count.
	return std::find(texts.begin(), texts.end(), std::make_pair(nID, strText)) != texts.end();
}

/////////////////////////////////////////////////////////////////////////////
// After start

TEST(Frame, AfterStart)
{
	EXPECT_TRUE(WaitTicks(3)); // the refresh has had its turns

	EXPECT_EQ(L"PCIe光源模块", Text(IDC_COMBO_BOARD_TYPE));
	EXPECT_EQ(L"通道1", Text(IDC_COMBO_CHANNEL));
	EXPECT_EQ(L"1.设置亮度", Text(IDC_COMBO_FUNCTION));
	EXPECT_EQ(0, CurSel(IDC_COMBO_BOARD_TYPE));
	EXPECT_EQ(0, CurSel(IDC_COMBO_CHANNEL));
	EXPECT_EQ(0, CurSel(IDC_COMBO_FUNCTION));
	EXPECT_EQ(L"", Text(IDC_EDIT_SET_PARAM)) << "selecting the first function reads nothing into it";
	EXPECT_EQ(L"0", Text(IDC_EDIT_CARD_NO));
	EXPECT_EQ(L"10", Text(IDC_EDIT_FILTER_TIME));
	EXPECT_EQ(L"", Text(IDC_EDIT_CUR_PARAM));
	EXPECT_EQ(L"", Text(IDC_EDIT_FILTER_READ));
	EXPECT_EQ(0, ScrollPos(IDC_SCROLLBAR_INTENSITY));
	// The bar runs against the brightness (position = 255 - brightness), so position 0 at start
	// stands for 255.
	EXPECT_EQ(std::make_pair(0, 255), ScrollRange(IDC_SCROLLBAR_INTENSITY));
	EXPECT_EQ(BST_CHECKED, Check(IDC_RADIO_PWM));
	EXPECT_EQ(BST_UNCHECKED, Check(IDC_RADIO_STROBE));
	EXPECT_EQ(std::vector<Lamp>(LINES, Lamp::Red), LampsOf(IDC_LAMP_DI0, LINES));
	EXPECT_EQ(std::vector<Lamp>(LINES, Lamp::Red), LampsOf(IDC_LAMP_DO0, LINES));
	EXPECT_EQ(IDC_BTN_OPEN, FocusId()) << "the first tab stop, \"打开\"";

	EXPECT_EQ((std::vector<std::wstring>{ L"PCIe光源模块", L"IO模块" }), Items(IDC_COMBO_BOARD_TYPE));
	EXPECT_EQ((std::vector<std::wstring>{ L"通道1", L"通道2", L"通道3", L"通道4" }), Items(IDC_COMBO_CHANNEL));
	EXPECT_EQ((std::vector<std::wstring>{ L"1.设置亮度", L"2.得到当前亮度", L"3.触发延迟时间设置", L"4.得到触发延迟时间",
	                                      L"5.设置频闪保持时间", L"6.得到频闪保持时间", L"7.设置输出电流",
	                                      L"8.得到当前输出电流", L"9.设置控制器模式", L"10.得到当前控制器模式" }),
	          Items(IDC_COMBO_FUNCTION));

	// Ticks have passed by now, so this also shows that the refresh leaves the library alone while
	// no card is open.
	EXPECT_EQ(std::vector<LibraryCall>{}, Calls());
	EXPECT_EQ(0u, Boxes().size()) << testing::PrintToString(Boxes());

	// The application icon, the program's shared icon 128, as large and small icon.
	HICON hBig = NULL, hSmall = NULL, hApplication = NULL;
	OnUi([&] {
		hBig = reinterpret_cast<HICON>(::SendMessageW(Dialog(), WM_GETICON, ICON_BIG, 0));
		hSmall = reinterpret_cast<HICON>(::SendMessageW(Dialog(), WM_GETICON, ICON_SMALL, 0));
		hApplication = ::LoadIconW(Program(), MAKEINTRESOURCEW(IDR_MAINFRAME));
	});
	// Without this check, a missing icon resource would let the two comparisons below pass as NULL
	// against NULL. Comparing handles works because LoadIcon hands out the same shared handle each
	// time it loads a resource.
	ASSERT_NE(static_cast<HICON>(NULL), hApplication);
	EXPECT_EQ(hApplication, hBig);
	EXPECT_EQ(hApplication, hSmall);
}

/////////////////////////////////////////////////////////////////////////////
// The system menu and the About box

TEST(Frame, SystemMenuEndsWithTheAboutEntry)
{
	int nCount = 0;
	UINT nLastType = 0, nLastId = 0, nBeforeType = 0;
	std::wstring strLast;
	OnUi([&] {
		// FALSE asks for the menu as the dialog has changed it. TRUE would put the standard menu
		// back and so remove the entry under test.
		HMENU hMenu = ::GetSystemMenu(Dialog(), FALSE);
		nCount = ::GetMenuItemCount(hMenu);
		wchar_t szText[128] = L"";
		MENUITEMINFOW info = {};
		info.cbSize = sizeof(info);
		// MIIM_STRING needs dwTypeData and cch filled in before the call; cch goes in as the
		// buffer's size in characters.
		info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING;
		info.dwTypeData = szText;
		info.cch = 128;
		::GetMenuItemInfoW(hMenu, nCount - 1, TRUE, &info);
		nLastType = info.fType;
		nLastId = info.wID;
		strLast = szText;
		MENUITEMINFOW before = {};
		before.cbSize = sizeof(before);
		before.fMask = MIIM_FTYPE;
		::GetMenuItemInfoW(hMenu, nCount - 2, TRUE, &before);
		nBeforeType = before.fType;
	});
	// The assertion stands outside the lambda because a failed ASSERT returns just from the
	// function it is in. With fewer than two entries the queries above fail and leave their zeros,
	// and this line reports the cause first.
	ASSERT_GE(nCount, 2);
	// MFT_STRING is 0 and cannot be tested as a bit. A text entry is therefore recognised by the
	// absence of the three other kinds.
	EXPECT_EQ(UINT(MFT_STRING), nLastType & (MFT_SEPARATOR | MFT_BITMAP | MFT_OWNERDRAW));
	EXPECT_EQ(UINT(IDM_ABOUTBOX), nLastId);
	EXPECT_EQ(L"关于 QVRDeviceSample(&A)...", strLast);
	EXPECT_EQ(UINT(MFT_SEPARATOR), nBeforeType & MFT_SEPARATOR);
}

// The About box as a person sees it, owned by the main dialog, which is disabled.
void ExpectAboutBox(const AgentWindow& about)
{
	// The box must still be open when this runs: besides the values carried in about, the checks
	// below read the live windows.
	EXPECT_EQ(L"关于 QVRDeviceSample", about.strCaption);
	EXPECT_EQ(L"#32770", about.strClass);
	EXPECT_EQ(Dialog(), about.hOwner);
	// Two moments are checked: the state carried in the AgentWindow and, on the next line, the
	// dialog's state now.
	EXPECT_FALSE(about.bDialogEnabled);
	EXPECT_FALSE(IsEnabled(Dialog()));
	const auto texts = ChildTexts(about.hWnd);
	EXPECT_TRUE(HasText(texts, NO_NUMBER, L"QVRDeviceSample 1.0 版") && HasText(texts, IDOK, L"确定"))
		<< testing::PrintToString(texts);
}

TEST(Frame, TheAboutEntryOpensTheAboutBoxAgainAndAgain)
{
	// The second round shows that closing the box leaves nothing behind that would stop it from
	// opening again.
	for (int nOpening = 1; nOpening <= 2; nOpening++)
	{
		SCOPED_TRACE(testing::Message() << "opening " << nOpening);
		SysCommand(IDM_ABOUTBOX);
		AgentWindow about;
		ASSERT_TRUE(WaitWindow(&about));
		ExpectAboutBox(about);

		Key(VK_ESCAPE);
		// No wait stands before this check, so it relies on Key coming back after the box has
		// handled Esc.
		EXPECT_FALSE(::IsWindow(about.hWnd)) << "Esc closes it";
		EXPECT_TRUE(WaitIdle());
		EXPECT_TRUE(IsEnabled(Dialog()));
	}
	// One window for each opening; a third would mean that an entry opened more than it should.
	EXPECT_EQ(2u, Windows().size());
	EXPECT_EQ(0u, Boxes().size());
	EXPECT_EQ(std::vector<LibraryCall>{}, Calls());
}

TEST(Frame, LampsFollowTheCardWhileTheAboutBoxIsOpen)
{
	OpenCard();
	SetCardLines(0x0005, 0x8001);
	EXPECT_TRUE(WaitTicks(2));
	ExpectLamps(0x0005, 0x8001);

	SysCommand(IDM_ABOUTBOX);
	AgentWindow about;
	ASSERT_TRUE(WaitWindow(&about));
	// No word shares a bit with the one before it (0x0005, 0x00A0, 0xC003 and 0x8001, 0x0100,
	// 0x00FE), so a lamp left lit from an earlier step shows up as a failure.
	for (const auto& lines : { std::make_pair(0x00A0u, 0x0100u), std::make_pair(0xC003u, 0x00FEu) })
	{
		SetCardLines(lines.first, lines.second);
		EXPECT_TRUE(WaitTicks(3));
		EXPECT_TRUE(::IsWindowVisible(about.hWnd)) << "the About box is still open";
		ExpectLamps(lines.first, lines.second);
	}
	Key(VK_ESCAPE);
	EXPECT_TRUE(WaitIdle());
	EXPECT_EQ(0u, Boxes().size());
}

/////////////////////////////////////////////////////////////////////////////
// Enter

TEST(Frame, EnterRightAfterStartPressesOpen)
{
	OnUi([] {
		// The card is put in by hand, without OpenCard, because that would already press "打开", the
		// very action under test.
		CH367Sim_Reset();
		CH367Sim_AddCard(SLOT, 0x31, BOARD_TYPE);
	});
	Key(VK_RETURN);
	EXPECT_FALSE(DialogGone());
	EXPECT_EQ(L"打开成功!!!  \r\n 当前卡号 =  0  \r\n 板类型 =  1  ", Text(IDC_EDIT_INFO));
	// Status, close and line-reading calls are filtered out, so the count of one below speaks of
	// the open alone.
	const std::vector<LibraryCall> opens = CallsExcept({ "QX_QVR_Module_ConnectSts", "QX_QVR_DeviceClose",
	                                                     "QX_QVR_DI_ReadLine_dW", "QX_QVR_DO_ReadBackLine_dW" });
	ASSERT_EQ(1u, opens.size()) << testing::PrintToString(Calls());
	EXPECT_EQ("QX_QVR_DeviceOpen", opens[0].strName);
	EXPECT_EQ(0, opens[0].args[0]) << "card 0";
	EXPECT_EQ(0u, Boxes().size());
}

// Enter with the focus in the card number, with these entries in the filter time.
struct FilterEntry
{
	const wchar_t* pszText;
	// Prompt::None marks an entry that the exchange accepts.
	Prompt prompt;
};

// googletest finds this overload by the argument's type and uses it to show the parameter;
// otherwise it would print the struct's raw bytes.
void PrintTo(const FilterEntry& entry, std::ostream* os)
{
	*os << "\"" << Utf8(entry.pszText) << "\"";
}

class FilterTimeAccepted : public testing::TestWithParam<FilterEntry> {};
class FilterTimeRefused : public testing::TestWithParam<FilterEntry> {};

TEST_P(FilterTimeAccepted, EnterInTheCardNumberEndsTheProgram)
{
	Type(IDC_EDIT_FILTER_TIME, GetParam().pszText);
	// The focus has to leave "打开" first, or Enter would press that button as in the scenario
	// above. From an edit field, Enter goes to the dialog's default action.
	ClickInto(IDC_EDIT_CARD_NO);
	ASSERT_EQ(IDC_EDIT_CARD_NO, FocusId());
	// Taken before Enter, because afterwards there may be no dialog left to ask.
	const std::string strDefault = DefaultButtonReport();
	Key(VK_RETURN);
	EXPECT_TRUE(WaitDialogGone()) << "before Enter: " << strDefault << "; calls: " << testing::PrintToString(Calls());
	EXPECT_EQ(0u, Boxes().size());
	EXPECT_EQ(std::vector<LibraryCall>{}, Calls());
	EXPECT_EQ(std::vector<HWND>{}, OpenWindows());
}

// 0 and 255 are the ends of the accepted range, and the spaces around 7 show that surrounding
// blanks are tolerated.
INSTANTIATE_TEST_SUITE_P(Frame, FilterTimeAccepted, testing::Values(
	FilterEntry{ L"0", Prompt::None },
	FilterEntry{ L"255", Prompt::None },
	FilterEntry{ L" 7 ", Prompt::None }));

TEST_P(FilterTimeRefused, EnterInTheCardNumberBringsThePromptAndTheDialogStays)
{
	const std::wstring strEntry = GetParam().pszText;
	Type(IDC_EDIT_FILTER_TIME, strEntry);
	ClickInto(IDC_EDIT_CARD_NO);
	ASSERT_EQ(IDC_EDIT_CARD_NO, FocusId());
	const std::string strDefault = DefaultButtonReport();
	// Must come before the key, so that the prompt stays open while it is examined.
	HoldBoxes(true);
	Key(VK_RETURN);
	AgentBox box;
	ASSERT_TRUE(WaitBox(&box, 2000)) << "before Enter: " << strDefault << "; calls: " << testing::PrintToString(Calls());
	ExpectPrompt(GetParam().prompt, box);
	EXPECT_TRUE(box.bDialogVisible);

	EXPECT_TRUE(DismissBox());
	EXPECT_TRUE(WaitIdle());
	EXPECT_FALSE(DialogGone());
	EXPECT_EQ(IDC_EDIT_FILTER_TIME, FocusId()) << "the refused field has the focus";
	EXPECT_EQ(strEntry, Text(IDC_EDIT_FILTER_TIME));
	// The selection runs from 0 to the entry's length: (0, 3) for "300", (0, 0) for the empty
	// entry.
	EXPECT_EQ(std::make_pair(0, int(strEntry.size())), Selection(IDC_EDIT_FILTER_TIME)) << "its whole text selected";
	EXPECT_EQ(1u, Boxes().size());
	EXPECT_EQ(std::vector<LibraryCall>{}, Calls());
}

// 65600 is 65536 + 64: cut to 16 or 8 bits it would become 64 and pass as valid, so this entry
// catches a conversion that narrows before the range check.
INSTANTIATE_TEST_SUITE_P(Frame, FilterTimeRefused, testing::Values(
	FilterEntry{ L"300", Prompt::OutOfRange },
	FilterEntry{ L"-1", Prompt::OutOfRange },
	FilterEntry{ L"abc", Prompt::NotAnInteger },
	FilterEntry{ L"", Prompt::NotAnInteger },
	FilterEntry{ L"65600", Prompt::OutOfRange }));

/////////////////////////////////////////////////////////////////////////////
// Esc

class EscWithFilterTime : public testing::TestWithParam<FilterEntry> {};

TEST_P(EscWithFilterTime, EndsTheProgramAtOnceAndPromptsOnlyAfterTheDialogHasDisappeared)
{
	Type(IDC_EDIT_FILTER_TIME, GetParam().pszText);
	Key(VK_ESCAPE);
	ASSERT_TRUE(WaitDialogGone());
	// The boxes are held nowhere in this scenario; the prompt is judged from its record after the
	// dialog has gone.
	const std::vector<AgentBox> boxes = Boxes();
	if (GetParam().prompt == Prompt::None)
	{
		EXPECT_EQ(0u, boxes.size());
	}
	else
	{
		ASSERT_EQ(1u, boxes.size());
		ExpectPrompt(GetParam().prompt, boxes[0]);
		EXPECT_FALSE(boxes[0].bDialogVisible) << "the dialog is hidden when the prompt shows";
	}
	EXPECT_EQ(std::vector<LibraryCall>{}, Calls());
	EXPECT_EQ(std::vector<HWND>{}, OpenWindows());
}

INSTANTIATE_TEST_SUITE_P(Frame, EscWithFilterTime, testing::Values(
	FilterEntry{ L"10", Prompt::None },
	FilterEntry{ L"abc", Prompt::NotAnInteger },
	FilterEntry{ L"300", Prompt::OutOfRange }));

TEST(Frame, EscWhileConnectedPromptsThenSwitchesTheCardOffAndClosesIt)
{
	const DeviceHandle hDevice = OpenCard();
	OnUi([] {
		// All four channel bits are set first; otherwise the final check for 0 would pass even if
		// closing wrote nothing.
		CH367Sim_SetRegister(SLOT, REG_CH_ONOFF, 0x0F);
		CH367Sim_ClearLog();
	});
	ClearCalls();
	{
		// No tick between the typing and Esc: a tick would write the filter time back.
		InputBatch batch;
		Type(IDC_EDIT_FILTER_TIME, L"abc");
		Key(VK_ESCAPE);
	}
	ASSERT_TRUE(WaitDialogGone());

	const std::vector<AgentBox> boxes = Boxes();
	ASSERT_EQ(1u, boxes.size());
	ExpectPrompt(Prompt::NotAnInteger, boxes[0]);
	EXPECT_FALSE(boxes[0].bDialogVisible);

	const std::vector<LibraryCall> calls = CallsExcept(REFRESH_CALLS);
	// The order matters as well as the content: switching off needs the handle, which the close
	// then gives up.
	ASSERT_EQ((std::vector<LibraryCall>{ LibCall("QX_QVR_Light_Set_AllChStsOnOff", { BOARD_TYPE, hDevice, CH_STS_OFF }),
	                                     LibCall("QX_QVR_DeviceClose", { hDevice }) }), calls);
	// Boxes and library calls are compared by nSeq, so both must take their numbers from one
	// common sequence.
	EXPECT_LT(boxes[0].nSeq, calls[0].nSeq) << "the card is switched off after the prompt";

	// The user-interface thread is held: the simulator can be read from here.
	const ULONG_PTR ulBase = CH367Sim_GetIoBase(SLOT);
	// The same two steps as seen at the card: one write of 0 to the on/off register, then the
	// close. The refresh's reads are left out, as their number depends on the ticks.
	EXPECT_EQ((std::vector<CH367SimCall>{ Call(CH367SIM_WRITE_IO, SLOT, ulBase + REG_CH_ONOFF, 0, TRUE),
	                                      Call(CH367SIM_CLOSE, SLOT, 0, 0, TRUE) }), BridgeCallsButReads());
	EXPECT_FALSE(CH367Sim_IsOpen(SLOT));
	EXPECT_EQ(0, SimRegister(SLOT, REG_CH_ONOFF));
}

/////////////////////////////////////////////////////////////////////////////
// Closing, in every way a person can, and what it does to the card

enum class CloseWay { Esc, SystemMenuClose, AltF4, CaptionCloseButton };
enum class CardState { Connected, NeverOpened, ClosedWithCloseButton };

std::string WayName(CloseWay way)
{
	// The default branch stands for CaptionCloseButton. A new way of closing needs its own case
	// here, or it would share that name, and googletest demands unique test names.
	switch (way)
	{
	case CloseWay::Esc: return "Esc";
	case CloseWay::SystemMenuClose: return "SystemMenuClose";
	case CloseWay::AltF4: return "AltF4";
	default: return "CaptionCloseButton";
	}
}

std::string StateName(CardState state)
{
	switch (state)
	{
	case CardState::Connected: return "Connected";
	case CardState::NeverOpened: return "NeverOpened";
	default: return "ClosedWithCloseButton";
	}
}

void PrintTo(CloseWay way, std::ostream* os)
{
	*os << WayName(way);
}

void PrintTo(CardState state, std::ostream* os)
{
	*os << StateName(state);
}

void CloseDialog(CloseWay way)
{
	// There is no default branch: a way without a case would do nothing, and the scenario would
	// fail waiting for the dialog to go.
	switch (way)
	{
	case CloseWay::Esc: Key(VK_ESCAPE); break;
	case CloseWay::SystemMenuClose: SysCommand(SC_CLOSE); break;
	case CloseWay::AltF4: AltKey(VK_F4); break;
	case CloseWay::CaptionCloseButton: CloseFromCaption(); break;
	}
}

class Closing : public testing::TestWithParam<std::tuple<CloseWay, CardState>> {};

TEST_P(Closing, EndsTheProgramAndSwitchesOffAndClosesOnlyAConnectedCard)
{
	const CloseWay way = std::get<0>(GetParam());
	const CardState state = std::get<1>(GetParam());
	DeviceHandle hDevice = 0;
	if (state == CardState::NeverOpened)
	{
		OnUi([] {
			CH367Sim_Reset();
			CH367Sim_AddCard(SLOT, 0x31, BOARD_TYPE);
			CH367Sim_SetRegister(SLOT, REG_CH_ONOFF, 0x0F);
		});
	}
	else
	{
		hDevice = OpenCard();
		// Set before "关闭" is clicked, so the 0x0F expected at the end also shows that the close
		// button leaves the channels as they were.
		OnUi([] { CH367Sim_SetRegister(SLOT, REG_CH_ONOFF, 0x0F); });
		if (state == CardState::ClosedWithCloseButton)
			Click(IDC_BTN_CLOSE);
	}
	// Cleared after the set-up, so that the calls of opening and of "关闭" are not taken for those
	// of closing the dialog.
	OnUi([] { CH367Sim_ClearLog(); });
	ClearCalls();

	CloseDialog(way);
	ASSERT_TRUE(WaitDialogGone());
	EXPECT_EQ(0u, Boxes().size());
	EXPECT_EQ(std::vector<HWND>{}, OpenWindows()) << "no other window is left";

	if (state == CardState::Connected)
	{
		EXPECT_EQ((std::vector<LibraryCall>{ LibCall("QX_QVR_Light_Set_AllChStsOnOff", { BOARD_TYPE, hDevice, CH_STS_OFF }),
		                                     LibCall("QX_QVR_DeviceClose", { hDevice }) }), CallsExcept(REFRESH_CALLS));
		const ULONG_PTR ulBase = CH367Sim_GetIoBase(SLOT);
		EXPECT_EQ((std::vector<CH367SimCall>{ Call(CH367SIM_WRITE_IO, SLOT, ulBase + REG_CH_ONOFF, 0, TRUE),
		                                      Call(CH367SIM_CLOSE, SLOT, 0, 0, TRUE) }), BridgeCallsButReads());
		EXPECT_EQ(0, SimRegister(SLOT, REG_CH_ONOFF)) << "all channels off";
	}
	else
	{
		// Unfiltered, unlike the connected case: without an open card even the refresh may not
		// have called anything.
		EXPECT_EQ(std::vector<LibraryCall>{}, Calls());
		EXPECT_EQ(std::vector<CH367SimCall>{}, LoggedCalls());
		EXPECT_EQ(0x0F, SimRegister(SLOT, REG_CH_ONOFF)) << "the channels keep their state";
	}
	EXPECT_FALSE(CH367Sim_IsOpen(SLOT));
}

// Four ways by three states make twelve scenarios, with names such as Esc_Connected.
INSTANTIATE_TEST_SUITE_P(Frame, Closing,
	testing::Combine(testing::Values(CloseWay::Esc, CloseWay::SystemMenuClose, CloseWay::AltF4, CloseWay::CaptionCloseButton),
	                 testing::Values(CardState::Connected, CardState::NeverOpened, CardState::ClosedWithCloseButton)),
	[](const testing::TestParamInfo<std::tuple<CloseWay, CardState>>& info) {
		return WayName(std::get<0>(info.param)) + "_" + StateName(std::get<1>(info.param));
	});

/////////////////////////////////////////////////////////////////////////////
// The minimised window

// Lets the dialog paint, also when its client area is empty (minimised), and
// returns the icons that its painting drew.
std::vector<IconDrawing> PaintNow()
{
	const size_t nBefore = IconsDrawn().size();
	// A minimised window may have no client area to invalidate, and then no WM_PAINT would follow.
	// RDW_INTERNALPAINT asks for one regardless.
	OnUi([] { ::RedrawWindow(Dialog(), NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_INTERNALPAINT | RDW_UPDATENOW); });
	EXPECT_TRUE(WaitTicks(1)); // a paint that is still due comes before the next tick
	const std::vector<IconDrawing> drawn = IconsDrawn();
	// The icons drawn before are skipped by count. The min keeps the start inside the list should
	// it have become shorter: 3 before and 1 now gives an empty result, not an iterator past the
	// end.
	return std::vector<IconDrawing>(drawn.begin() + std::min(nBefore, drawn.size()), drawn.end());
}

TEST(Frame, MinimisedTheApplicationIconIsDrawnCentred)
{
	// Watching starts before the first paint, so the counts taken later cover every erase message.
	Watch(WM_ICONERASEBKGND);
	HICON hApplication = NULL;
	int cxIcon = 0, cyIcon = 0;
	OnUi([&] {
		hApplication = ::LoadIconW(Program(), MAKEINTRESOURCEW(IDR_MAINFRAME));
		cxIcon = ::GetSystemMetrics(SM_CXICON);
		cyIcon = ::GetSystemMetrics(SM_CYICON);
	});
	EXPECT_EQ(0u, PaintNow().size()) << "no icon while the dialog is not minimised";

	bool bIconic = false;
	RECT rcClient = {};
	OnUi([&] {
		::ShowWindow(Dialog(), SW_MINIMIZE);
		bIconic = ::IsIconic(Dialog()) != FALSE;
		::GetClientRect(Dialog(), &rcClient);
	});
	ASSERT_TRUE(bIconic);

	// As the client rectangle really is, and as it is reported at 160 x 28.
	struct Case { bool bReported; int cx, cy; };
	for (const Case& c : { Case{ false, rcClient.right - rcClient.left, rcClient.bottom - rcClient.top }, Case{ true, 160, 28 } })
	{
		SCOPED_TRACE(testing::Message() << "client " << c.cx << " x " << c.cy);
		if (c.bReported)
			ReportClientSize(c.cx, c.cy);
		const size_t nErased = Watched().size();
		const std::vector<IconDrawing> drawn = PaintNow();
		// Put back before the ASSERT below can leave the function with the reported size still in
		// force.
		ReportRealClientSize();
		ASSERT_EQ(1u, drawn.size());
		EXPECT_EQ(hApplication, drawn[0].hIcon);
		// Integer division drops the fraction toward zero. With a 32-pixel icon in 160 x 28, x is
		// (160 - 32 + 1) / 2 = 129 / 2 = 64 and y is (28 - 32 + 1) / 2 = -3 / 2 = -1, slightly
		// above the client area.
		EXPECT_EQ((c.cx - cxIcon + 1) / 2, drawn[0].x);
		EXPECT_EQ((c.cy - cyIcon + 1) / 2, drawn[0].y);
		if (c.bReported)
		{
			// The fixed numbers below hold for 32-pixel icons, so another system size is reported
			// here as the cause.
			EXPECT_EQ(32, cxIcon);
			EXPECT_EQ(64, drawn[0].x);
			EXPECT_EQ(-1, drawn[0].y);
		}
		const std::vector<WatchedMessage> watched = Watched();
		// Compared with the count taken before this case, since the list keeps growing over the
		// cases.
		ASSERT_EQ(nErased + 1, watched.size()) << "one WM_ICONERASEBKGND";
		EXPECT_EQ(reinterpret_cast<WPARAM>(drawn[0].hDC), watched.back().wParam) << "with the paint context";
		EXPECT_EQ(0, watched.back().lParam);
		EXPECT_LT(watched.back().nSeq, drawn[0].nSeq) << "erased before the icon is drawn";
	}

	LRESULT nDragIcon = 0;
	OnUi([&] { nDragIcon = ::SendMessageW(Dialog(), WM_QUERYDRAGICON, 0, 0); });
	EXPECT_EQ(reinterpret_cast<LRESULT>(hApplication), nDragIcon);

	OnUi([] { ::ShowWindow(Dialog(), SW_RESTORE); });
	EXPECT_TRUE(WaitIdle());
	EXPECT_EQ(std::vector<LibraryCall>{}, Calls());
}

/////////////////////////////////////////////////////////////////////////////
// The refresh inside the framework's prompt: no nested exchange

TEST(Frame, EnterWithARefusedFilterTimeKeepsTheRefreshGoingInsideThePrompt)
{
	OpenCard();
	HoldBoxes(true);
	const std::string strDefault = DefaultButtonReport();
	{
		// No tick between the typing and Enter: a tick would write the filter time back.
		InputBatch batch;
		Type(IDC_EDIT_FILTER_TIME, L"300");
		Key(VK_RETURN);
	}
	AgentBox box;
	ASSERT_TRUE(WaitBox(&box, 2000)) << "before Enter: " << strDefault << "; calls: " << testing::PrintToString(Calls());
	ExpectPrompt(Prompt::OutOfRange, box);

	// The second pair shares no bit with the first, so the lamps must really have been refreshed
	// while the prompt's own message loop runs.
	for (const auto& lines : { std::make_pair(0x0003u, 0x0010u), std::make_pair(0x0300u, 0x8000u) })
	{
		SetCardLines(lines.first, lines.second);
		EXPECT_TRUE(WaitTicks(4));
		ExpectLamps(lines.first, lines.second);
		EXPECT_TRUE(::IsWindowVisible(box.hWnd)) << "the prompt is still open";
	}
	// The refused 300 is still in its field. A tick that read the fields in would meet it again
	// and add another box.
	EXPECT_EQ(1u, Boxes().size()) << "no further box while the prompt is open: " << testing::PrintToString(Boxes());

	EXPECT_TRUE(DismissBox());
	EXPECT_TRUE(WaitIdle());
	EXPECT_FALSE(DialogGone()) << "the dialog stays";
	// Shows that the refresh survives the prompt's end and does not stay locked out.
	SetCardLines(0x8000, 0x0001);
	EXPECT_TRUE(WaitTicks(3));
	ExpectLamps(0x8000, 0x0001);
	EXPECT_EQ(1u, Boxes().size()) << testing::PrintToString(Boxes());
}

TEST(Frame, RefreshMakesNoNestedExchangeInsideAnotherHandlersPrompt)
{
	// "设置滤波时间" exchanges the fields first; its prompt is open inside that exchange.
	OpenCard();
	HoldBoxes(true);
	{
		InputBatch batch;
		Type(IDC_EDIT_FILTER_TIME, L"abc");
		Click(IDC_BTN_SET_FILTER);
	}
	AgentBox box;
	ASSERT_TRUE(WaitBox(&box, 2000));
	ExpectPrompt(Prompt::NotAnInteger, box);
	SetCardLines(0x0101, 0x0202);
	EXPECT_TRUE(WaitTicks(5));
	ExpectLamps(0x0101, 0x0202);
	EXPECT_EQ(1u, Boxes().size()) << "no further box while the prompt is open: " << testing::PrintToString(Boxes());
	// Holding ends before the dismissal, so a box that came after the prompt would not be held
	// open.
	HoldBoxes(false);
	EXPECT_TRUE(DismissBox());
	EXPECT_TRUE(WaitIdle());
	// The number of boxes is left open here; what counts is that none reports a failed assertion,
	// which is how a debug build of the framework answers an exchange begun inside another.
	for (const AgentBox& seen : Boxes())
		EXPECT_EQ(std::wstring::npos, seen.strText.find(L"Assertion")) << testing::PrintToString(seen);
}

/////////////////////////////////////////////////////////////////////////////
// The program's name on its boxes

TEST(Frame, BoxesCarryTheProgramsFileName)
{
	// The launcher runs this scenario also against a renamed copy of the program.
	std::wstring strExpected = Environment(L"QVR_AGENT_APP_NAME");
	// No name in the environment means the program runs under its usual name.
	if (strExpected.empty())
		strExpected = APP_NAME;
	EXPECT_EQ(strExpected, ProgramName());

	// No card is open, so the button answers with "未打开": a simple way to get one box from the
	// program itself.
	Click(IDC_BTN_QUERY_STATE);
	const std::vector<AgentBox> boxes = Boxes();
	ASSERT_EQ(1u, boxes.size());
	EXPECT_EQ(strExpected, boxes[0].strCaption);
	EXPECT_EQ(L"未打开", boxes[0].strText);
	EXPECT_EQ(BoxIcon::None, boxes[0].icon);
	EXPECT_EQ(Dialog(), boxes[0].hOwner);
}

} // namespace

