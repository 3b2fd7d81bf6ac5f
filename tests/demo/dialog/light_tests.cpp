// light_tests.cpp - the light-channel panel as a person uses it: the guard of its
// handlers, the function list with its value fields, the brightness bar, the
// channel list, the on/off button, the mode radio buttons, the strobe switch and
// the all-channels buttons; what each sends to the library and what reaches the
// card. Each scenario runs in a fresh process of the program (dialog_launcher.cpp).
#include <windows.h>

#include <QVRDeviceApi.h>

#include <gtest/gtest.h>

#include <limits.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "DialogAgent.h"
#include "ScenarioSupport.h"
#include "SimLog.h"
#include "resource.h"

namespace {

const wchar_t GUARD[] = L"请先打开设备！";
const wchar_t READ_FAILED[] = L"获取失败！"; // in edit 1016 after a getter whose read failed
const BoardType BOARD_TYPE = 7;

// The library's light functions that the panel calls.
const char SET_INTENSITY[] = "QX_QVR_Light_Set_Intensity";
const char GET_INTENSITY[] = "QX_QVR_Light_Get_Intensity";
const char SET_DELAY[] = "QX_QVR_Light_Set_TriggerDelay";
const char GET_DELAY[] = "QX_QVR_Light_Get_TriggerDelay";
const char SET_DURATION[] = "QX_QVR_Light_Set_StrobeDuration";
const char GET_DURATION[] = "QX_QVR_Light_Get_StrobeDuration";
const char SET_MODE[] = "QX_QVR_Light_SetCHMode";
const char GET_MODE[] = "QX_QVR_Light_GetCHMode";
const char SET_STATE[] = "QX_QVR_Light_SetChStsOnOff";
const char SET_ALL_STATES[] = "QX_QVR_Light_Set_AllChStsOnOff";

// The function list, by index.
const wchar_t* const FUNCTIONS[] = { L"1.设置亮度", L"2.得到当前亮度", L"3.触发延迟时间设置", L"4.得到触发延迟时间",
                                     L"5.设置频闪保持时间", L"6.得到频闪保持时间", L"7.设置输出电流",
                                     L"8.得到当前输出电流", L"9.设置控制器模式", L"10.得到当前控制器模式" };
enum
{
	F_SET_INTENSITY, F_GET_INTENSITY, F_SET_DELAY, F_GET_DELAY, F_SET_DURATION,
	F_GET_DURATION, F_SET_CURRENT, F_GET_CURRENT, F_SET_MODE, F_GET_MODE
};

// A call of the library with the board type and handle of the card, then the rest.
LibraryCall LightCall(const char* pszName, DeviceHandle hDevice, std::vector<long long> rest)
{
	std::vector<long long> args = { BOARD_TYPE, hDevice };
	args.insert(args.end(), rest.begin(), rest.end());
	return LibCall(pszName, args);
}

// The transfers that reached the card, without the refresh's reads.
std::vector<Transfer> CardTransfers()
{
	std::vector<Transfer> transfers;
	OnUi([&] {
		for (const Transfer& t : LoggedTransfers(SLOT))
			if (!(t.cOp == 'R' && t.nReg >= REG_DI_LO && t.nReg <= REG_DO_HI))
				transfers.push_back(t);
	});
	return transfers;
}

void SetRegisters(const std::vector<std::pair<ULONG, UCHAR>>& registers)
{
	OnUi([&] {
		for (const auto& reg : registers)
			CH367Sim_SetRegister(SLOT, reg.first, reg.second);
	});
}

// One card in slot 0, with these registers, opened with "打开"; the records are
// cleared afterwards. Returns the handle that the program got.
DeviceHandle OpenCard(const std::vector<std::pair<ULONG, UCHAR>>& registers = {})
{
	const DeviceHandle hDevice = OpenFreshCard(BOARD_TYPE, [&] { SetRegisters(registers); });
	ClearRecords();
	return hDevice;
}

// The displays of the panel that no reading of the card changes.
struct Displays
{
	std::wstring strSetParam, strCurParam, strIntensity, strOnOff, strChannel;
	int nBarPos;

	bool operator==(const Displays& o) const
	{
		return strSetParam == o.strSetParam && strCurParam == o.strCurParam && strIntensity == o.strIntensity
		    && strOnOff == o.strOnOff && strChannel == o.strChannel && nBarPos == o.nBarPos;
	}
};

void PrintTo(const Displays& d, std::ostream* os)
{
	*os << "1009 \"" << Utf8(d.strSetParam) << "\", 1016 \"" << Utf8(d.strCurParam) << "\", 1036 \"" << Utf8(d.strIntensity)
	    << "\", 1031 \"" << Utf8(d.strOnOff) << "\", 1032 \"" << Utf8(d.strChannel) << "\", bar at " << d.nBarPos;
}

Displays ReadDisplays()
{
	return { Text(IDC_EDIT_SET_PARAM), Text(IDC_EDIT_CUR_PARAM), Text(IDC_EDIT_INTENSITY),
	         Text(IDC_BTN_CHANNEL_ONOFF), Text(IDC_COMBO_CHANNEL), ScrollPos(IDC_SCROLLBAR_INTENSITY) };
}

/////////////////////////////////////////////////////////////////////////////
// The guard

TEST(Light, WithoutACardTheGuardedHandlersShowTheBoxAndCallNothing)
{
	Type(IDC_EDIT_SET_PARAM, L"5");
	struct Case
	{
		int nID;
		int nRadioTicked; // the radio button ticked afterwards: the check mark moves all the same
	};
	const Case cases[] = {
		{ IDC_BTN_APPLY, IDC_RADIO_PWM },
		{ IDC_BTN_CHANNEL_ONOFF, IDC_RADIO_PWM },
		{ IDC_RADIO_STROBE, IDC_RADIO_STROBE },
		{ IDC_BTN_STROBE_SWITCH, IDC_RADIO_STROBE },
		{ IDC_RADIO_PWM, IDC_RADIO_PWM },
		{ IDC_BTN_ALL_CHANNELS_ON, IDC_RADIO_PWM },
		{ IDC_BTN_ALL_CHANNELS_OFF, IDC_RADIO_PWM },
	};
	const Displays before = ReadDisplays();
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << "control " << c.nID);
		const size_t nBoxes = Boxes().size();
		Click(c.nID);
		const std::vector<AgentBox> boxes = BoxesFrom(nBoxes);
		ASSERT_EQ(1u, boxes.size()) << testing::PrintToString(boxes);
		ExpectDialogBox(GUARD, boxes[0]);
		EXPECT_TRUE(boxes[0].bDialogVisible);
		EXPECT_EQ(std::vector<LibraryCall>{}, Calls());
		EXPECT_EQ(before, ReadDisplays()) << "the caption of 1031 stays \"ON\", the fields and the bar stay";
		EXPECT_EQ(BST_CHECKED, Check(c.nRadioTicked));
		EXPECT_EQ(BST_UNCHECKED, Check(c.nRadioTicked == IDC_RADIO_PWM ? IDC_RADIO_STROBE : IDC_RADIO_PWM));
	}
	EXPECT_EQ(std::vector<Transfer>{}, CardTransfers()) << "nothing reached the card";

	// The refused press did not toggle the on/off state: the first press with a card switches on.
	const DeviceHandle hDevice = OpenCard();
	Click(IDC_BTN_CHANNEL_ONOFF);
	EXPECT_EQ(std::vector<LibraryCall>{ LightCall(SET_STATE, hDevice, { 0, CH_STS_ON }) }, HandlerCalls());
	EXPECT_EQ(L"OFF", Text(IDC_BTN_CHANNEL_ONOFF));
}

// With a refused filter time in edit 1089, a handler that reads the fields in
// before its guard shows the framework's prompt first; one whose guard comes
// first, or that reads nothing in, shows the guard's box alone.
TEST(Light, WithoutACardTheFieldsAreReadInBeforeTheGuardWhereTheHandlerDoesSo)
{
	const std::wstring PROMPT = ProgramString(IDS_PARSE_INT);
	ASSERT_FALSE(PROMPT.empty());
	struct Case
	{
		const char* pszWhat;
		std::function<void()> act;
		std::vector<std::wstring> boxes;
		std::vector<LibraryCall> calls;
	};
	const std::vector<Case> cases = {
		{ "应用", [] { Click(IDC_BTN_APPLY); }, { PROMPT, GUARD }, {} },
		{ "ON", [] { Click(IDC_BTN_CHANNEL_ONOFF); }, { GUARD }, {} },
		{ "PWM", [] { Click(IDC_RADIO_PWM); }, { PROMPT, GUARD }, {} },
		{ "频闪", [] { Click(IDC_RADIO_STROBE); }, { PROMPT, GUARD }, {} },
		{ "打开频闪开关", [] { Click(IDC_BTN_STROBE_SWITCH); }, { PROMPT, GUARD }, {} },
		{ "全部通道打开", [] { Click(IDC_BTN_ALL_CHANNELS_ON); }, { GUARD }, {} },
		{ "全部通道关闭", [] { Click(IDC_BTN_ALL_CHANNELS_OFF); }, { GUARD }, {} },
		// No guard: the prompt, then the handler goes on.
		{ "通道2", [] { Select(IDC_COMBO_CHANNEL, 1); }, { PROMPT }, {} },
		{ "3.触发延迟时间设置", [] { Select(IDC_COMBO_FUNCTION, F_SET_DELAY); }, { PROMPT },
		  { LibCall(GET_DELAY, { 0, 0, 1, 0 }) } }, // the channel just chosen; handle 0 writes nothing
		{ "line down", [] { Scroll(IDC_SCROLLBAR_INTENSITY, SB_LINEDOWN, 0); }, { PROMPT }, {} },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.pszWhat);
		Type(IDC_EDIT_FILTER_TIME, L"abc");
		const size_t nBoxes = Boxes().size();
		ClearCalls();
		c.act();
		EXPECT_EQ(c.boxes, TextsOf(BoxesFrom(nBoxes)));
		EXPECT_EQ(c.calls, AsStored(Calls()));
	}
	EXPECT_EQ(L"0", Text(IDC_EDIT_SET_PARAM)) << "the setter picked after the prompt pre-filled its field";
	EXPECT_EQ(L"254", Text(IDC_EDIT_INTENSITY)) << "the bar moved after the prompt";
	EXPECT_EQ(1, ScrollPos(IDC_SCROLLBAR_INTENSITY));
}

// With a card, each handler that reads the fields in shows the prompt and then does its work.
TEST(Light, ARefusedFieldBringsThePromptAndEachHandlerCarriesOn)
{
	const DeviceHandle hDevice = OpenCard({ { RegIntensity(1), 61 }, { REG_CH_MODE, 0x0F } });
	const std::wstring PROMPT = ProgramString(IDS_PARSE_INT);
	struct Case
	{
		const char* pszWhat;
		std::function<void()> prepare; // outside the prompt
		std::function<void()> act;
		bool bPrompt;
		std::vector<LibraryCall> calls;
	};
	const std::vector<Case> cases = {
		{ "通道2", nullptr, [] { Select(IDC_COMBO_CHANNEL, 1); }, true, {} },
		{ "1.设置亮度", nullptr, [] { Select(IDC_COMBO_FUNCTION, F_SET_INTENSITY); }, true,
		  { LightCall(GET_INTENSITY, hDevice, { 1, 61 }) } },
		{ "应用", [] { Type(IDC_EDIT_SET_PARAM, L"33"); }, [] { Click(IDC_BTN_APPLY); }, true,
		  { LightCall(SET_INTENSITY, hDevice, { 1, 33 }) } },
		{ "line down", nullptr, [] { Scroll(IDC_SCROLLBAR_INTENSITY, SB_LINEDOWN, 0); }, true,
		  { LightCall(SET_INTENSITY, hDevice, { 1, 254 }) } },
		{ "PWM", nullptr, [] { Click(IDC_RADIO_PWM); }, true, { LightCall(SET_MODE, hDevice, { 1, 0 }) } },
		{ "频闪", nullptr, [] { Click(IDC_RADIO_STROBE); }, true, { LightCall(SET_MODE, hDevice, { 1, 1 }) } },
		{ "打开频闪开关", nullptr, [] { Click(IDC_BTN_STROBE_SWITCH); }, true,
		  { LightCall(SET_STATE, hDevice, { 1, CH_STS_STROBE }) } },
		{ "ON", nullptr, [] { Click(IDC_BTN_CHANNEL_ONOFF); }, true, { LightCall(SET_STATE, hDevice, { 1, CH_STS_ON }) } },
		// These read nothing in.
		{ "全部通道打开", nullptr, [] { Click(IDC_BTN_ALL_CHANNELS_ON); }, false,
		  { LightCall(SET_ALL_STATES, hDevice, { CH_STS_ON }) } },
		{ "全部通道关闭", nullptr, [] { Click(IDC_BTN_ALL_CHANNELS_OFF); }, false,
		  { LightCall(SET_ALL_STATES, hDevice, { CH_STS_OFF }) } },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.pszWhat);
		if (c.prepare)
			c.prepare();
		const size_t nBoxes = Boxes().size();
		ClearCalls();
		{
			// No tick between the typing and the handler: a tick would write the filter time back.
			InputBatch batch;
			Type(IDC_EDIT_FILTER_TIME, L"abc");
			c.act();
		}
		const std::vector<AgentBox> boxes = BoxesFrom(nBoxes);
		EXPECT_EQ(c.bPrompt ? std::vector<std::wstring>{ PROMPT } : std::vector<std::wstring>{}, TextsOf(boxes));
		const std::vector<LibraryCall> calls = HandlerCalls();
		EXPECT_EQ(c.calls, calls);
		if (!boxes.empty() && !calls.empty())
		{
			EXPECT_LT(boxes[0].nSeq, calls[0].nSeq) << "the call comes after the prompt";
		}
	}
	EXPECT_EQ(L"33", Text(IDC_EDIT_SET_PARAM));
	EXPECT_EQ(L"254", Text(IDC_EDIT_INTENSITY));
	EXPECT_EQ(L"OFF", Text(IDC_BTN_CHANNEL_ONOFF));
}

/////////////////////////////////////////////////////////////////////////////
// The function list

TEST(Light, ApplyRunsTheFunctionOfTheListByItsIndex)
{
	// Channel 2: brightness 77, delay 0x10 beside a high register 0xF3 (3920: the
	// upper nibble does not count), duration 1500, both mode bits set (mode 4).
	const int CH = 2;
	const DeviceHandle hDevice = OpenCard({ { RegIntensity(CH), 77 }, { RegDelayLo(CH), 0x10 }, { RegDelayHi(CH), 0xF3 },
	                                        { RegDurationLo(CH), 0x2C }, { RegDurationHi(CH), 0x01 }, { REG_CH_MODE, 0x44 } });
	Select(IDC_COMBO_CHANNEL, CH);
	EXPECT_EQ(L"通道3", Text(IDC_COMBO_CHANNEL));

	struct Case
	{
		int nFunction;
		const wchar_t* pszValue; // typed into edit 1009 before "应用"
		ULONG nFailReads;        // a register whose reads fail; 0: none
		std::vector<LibraryCall> calls;
		std::vector<Transfer> transfers;
		const wchar_t* pszCurParam; // edit 1016 afterwards
	};
	const Case cases[] = {
		{ F_GET_INTENSITY, NULL, 0, { LightCall(GET_INTENSITY, hDevice, { CH, 77 }) }, { R(36, 77) }, L"77" },
		{ F_SET_INTENSITY, L"200", 0, { LightCall(SET_INTENSITY, hDevice, { CH, 200 }) }, { W(36, 200) }, L"77" },
		{ F_GET_INTENSITY, NULL, 0, { LightCall(GET_INTENSITY, hDevice, { CH, 200 }) }, { R(36, 200) }, L"200" },
		{ F_GET_DELAY, NULL, 0, { LightCall(GET_DELAY, hDevice, { CH, 3920 }) }, { R(38, 0x10), R(39, 0xF3) }, L"3920" },
		{ F_SET_DELAY, L"1284", 0, { LightCall(SET_DELAY, hDevice, { CH, 1284 }) }, { W(38, 0x00), W(39, 0x01) }, L"3920" },
		{ F_GET_DELAY, NULL, 0, { LightCall(GET_DELAY, hDevice, { CH, 1280 }) }, { R(38, 0x00), R(39, 0x01) }, L"1280" },
		{ F_GET_DURATION, NULL, 0, { LightCall(GET_DURATION, hDevice, { CH, 1500 }) }, { R(40, 0x2C), R(41, 0x01) }, L"1500" },
		{ F_SET_DURATION, L"20475", 0, { LightCall(SET_DURATION, hDevice, { CH, 20475 }) }, { W(40, 0xFF), W(41, 0x0F) }, L"1500" },
		{ F_GET_DURATION, NULL, 0, { LightCall(GET_DURATION, hDevice, { CH, 20475 }) }, { R(40, 0xFF), R(41, 0x0F) }, L"20475" },
		{ F_SET_CURRENT, L"30", 0, {}, {}, L"20475" }, // nothing sent, nothing changed
		{ F_GET_CURRENT, L"40", 0, {}, {}, L"0" },
		{ F_GET_MODE, NULL, 0, { LightCall(GET_MODE, hDevice, { CH, 4 }) }, { R(REG_CH_MODE, 0x44) }, L"4" },
		{ F_SET_MODE, L"3", 0, { LightCall(SET_MODE, hDevice, { CH, 3 }) }, { R(REG_CH_MODE, 0x44), W(REG_CH_MODE, 0x40) }, L"4" },
		{ F_GET_MODE, NULL, 0, { LightCall(GET_MODE, hDevice, { CH, 3 }) }, { R(REG_CH_MODE, 0x40) }, L"3" },
		// A reading that fails stores nothing, and no number is shown as the card's.
		{ F_GET_INTENSITY, NULL, 36, { LightCall(GET_INTENSITY, hDevice, { CH, 0 }) }, { RFail(36) }, READ_FAILED },
		{ F_GET_DURATION, NULL, 41, { LightCall(GET_DURATION, hDevice, { CH, 0 }) }, { R(40, 0xFF), RFail(41) }, READ_FAILED },
		{ F_GET_MODE, NULL, REG_CH_MODE, { LightCall(GET_MODE, hDevice, { CH, 0 }) }, { RFail(REG_CH_MODE) }, READ_FAILED },
		{ F_GET_DELAY, NULL, 38, { LightCall(GET_DELAY, hDevice, { CH, 0 }) }, { RFail(38) }, READ_FAILED },
		{ F_SET_CURRENT, L"30", 0, {}, {}, READ_FAILED },
		{ F_GET_MODE, NULL, 0, { LightCall(GET_MODE, hDevice, { CH, 3 }) }, { R(REG_CH_MODE, 0x40) }, L"3" },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << "\"" << Utf8(FUNCTIONS[c.nFunction]) << "\""
		                                << (c.nFailReads != 0 ? ", failing reads" : ""));
		Select(IDC_COMBO_FUNCTION, c.nFunction);
		if (c.pszValue != NULL)
			Type(IDC_EDIT_SET_PARAM, c.pszValue);
		if (c.nFailReads != 0)
			FailReads(c.nFailReads, true);
		const std::wstring strSetParam = Text(IDC_EDIT_SET_PARAM);
		ClearRecords();

		Click(IDC_BTN_APPLY);
		EXPECT_EQ(c.calls, HandlerCalls());
		EXPECT_EQ(c.transfers, CardTransfers());
		EXPECT_EQ(c.pszCurParam, Text(IDC_EDIT_CUR_PARAM));
		EXPECT_EQ(strSetParam, Text(IDC_EDIT_SET_PARAM)) << "\"应用\" leaves the value field";
		if (c.nFailReads != 0)
			FailReads(c.nFailReads, false);
	}
	EXPECT_EQ(0, ScrollPos(IDC_SCROLLBAR_INTENSITY)) << "the function list does not move the bar";
	EXPECT_EQ(L"", Text(IDC_EDIT_INTENSITY));
	EXPECT_EQ(0u, Boxes().size()) << testing::PrintToString(Boxes());
}

TEST(Light, PickingASetterPreFillsTheValueFieldWithTheCardsValue)
{
	// Channel 1: brightness 156, delay 500, duration 20475, mode 3 (second bit alone).
	const int CH = 1;
	const DeviceHandle hDevice = OpenCard({ { RegIntensity(CH), 156 }, { RegDelayLo(CH), 0x64 }, { RegDelayHi(CH), 0x00 },
	                                        { RegDurationLo(CH), 0xFF }, { RegDurationHi(CH), 0x0F }, { REG_CH_MODE, 0x20 } });
	Select(IDC_COMBO_CHANNEL, CH);
	Select(IDC_COMBO_FUNCTION, F_GET_INTENSITY);
	Click(IDC_BTN_APPLY);
	ASSERT_EQ(L"156", Text(IDC_EDIT_CUR_PARAM));

	struct Case
	{
		int nFunction;
		ULONG nFailReads;
		std::vector<LibraryCall> calls;
		std::vector<Transfer> transfers;
		const wchar_t* pszSetParam; // edit 1009 afterwards
	};
	const Case cases[] = {
		{ F_SET_INTENSITY, 0, { LightCall(GET_INTENSITY, hDevice, { CH, 156 }) }, { R(20, 156) }, L"156" },
		{ F_GET_INTENSITY, 0, {}, {}, L"keep" },
		{ F_SET_DELAY, 0, { LightCall(GET_DELAY, hDevice, { CH, 500 }) }, { R(22, 0x64), R(23, 0x00) }, L"500" },
		{ F_GET_DELAY, 0, {}, {}, L"keep" },
		{ F_SET_DURATION, 0, { LightCall(GET_DURATION, hDevice, { CH, 20475 }) }, { R(24, 0xFF), R(25, 0x0F) }, L"20475" },
		{ F_GET_DURATION, 0, {}, {}, L"keep" },
		{ F_SET_CURRENT, 0, {}, {}, L"keep" },
		{ F_GET_CURRENT, 0, {}, {}, L"keep" },
		{ F_SET_MODE, 0, { LightCall(GET_MODE, hDevice, { CH, 3 }) }, { R(REG_CH_MODE, 0x20) }, L"3" },
		{ F_GET_MODE, 0, {}, {}, L"keep" },
		// A reading that fails stores nothing, and the field keeps what it showed.
		{ F_SET_MODE, REG_CH_MODE, { LightCall(GET_MODE, hDevice, { CH, 0 }) }, { RFail(REG_CH_MODE) }, L"keep" },
		{ F_SET_DELAY, 23, { LightCall(GET_DELAY, hDevice, { CH, 0 }) }, { R(22, 0x64), RFail(23) }, L"keep" },
		{ F_SET_INTENSITY, 20, { LightCall(GET_INTENSITY, hDevice, { CH, 0 }) }, { RFail(20) }, L"keep" },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << "\"" << Utf8(FUNCTIONS[c.nFunction]) << "\""
		                                << (c.nFailReads != 0 ? ", failing reads" : ""));
		Type(IDC_EDIT_SET_PARAM, L"keep");
		if (c.nFailReads != 0)
			FailReads(c.nFailReads, true);
		ClearRecords();
		Select(IDC_COMBO_FUNCTION, c.nFunction);
		EXPECT_EQ(c.calls, HandlerCalls());
		EXPECT_EQ(c.transfers, CardTransfers());
		EXPECT_EQ(c.pszSetParam, Text(IDC_EDIT_SET_PARAM));
		EXPECT_EQ(L"156", Text(IDC_EDIT_CUR_PARAM)) << "picking a function leaves the current value";
		if (c.nFailReads != 0)
			FailReads(c.nFailReads, false);
	}
	EXPECT_EQ(0u, Boxes().size()) << testing::PrintToString(Boxes());
}

TEST(Light, WithoutACardPickingASetterPutsZeroAndShowsNoBox)
{
	for (int nFunction = 0; nFunction < 10; nFunction++)
	{
		SCOPED_TRACE(testing::Message() << "\"" << Utf8(FUNCTIONS[nFunction]) << "\"");
		static const char* const GETTER_OF[] = { GET_INTENSITY, NULL, GET_DELAY, NULL, GET_DURATION, NULL, NULL, NULL, GET_MODE, NULL };
		Type(IDC_EDIT_SET_PARAM, L"keep");
		ClearCalls();
		Select(IDC_COMBO_FUNCTION, nFunction);
		if (GETTER_OF[nFunction] != NULL)
		{
			EXPECT_EQ(std::vector<LibraryCall>{ LibCall(GETTER_OF[nFunction], { 0, 0, 0, 0 }) }, AsStored(Calls()));
			EXPECT_EQ(L"0", Text(IDC_EDIT_SET_PARAM));
		}
		else
		{
			EXPECT_EQ(std::vector<LibraryCall>{}, Calls());
			EXPECT_EQ(L"keep", Text(IDC_EDIT_SET_PARAM));
		}
	}
	EXPECT_EQ(0u, Boxes().size()) << testing::PrintToString(Boxes());

	// After "关闭" the getter names the closed handle, which reads nothing from the card.
	const DeviceHandle hDevice = OpenCard({ { RegDelayLo(0), 0x64 } });
	Click(IDC_BTN_CLOSE);
	ClearRecords();
	Type(IDC_EDIT_SET_PARAM, L"keep");
	Select(IDC_COMBO_FUNCTION, F_SET_DELAY);
	EXPECT_EQ(std::vector<LibraryCall>{ LightCall(GET_DELAY, hDevice, { 0, 0 }) }, HandlerCalls());
	EXPECT_EQ(std::vector<Transfer>{}, CardTransfers());
	EXPECT_EQ(L"0", Text(IDC_EDIT_SET_PARAM));
	EXPECT_EQ(0u, Boxes().size()) << testing::PrintToString(Boxes());
}

// "应用" with a setter sends edit 1009 only as a whole number (a brightness only
// within the bar's 0 to 255); anything else brings the framework's prompt and
// sends nothing. A number that the library refuses is sent, and its refusal told.
TEST(Light, TheValueFieldIsSentOnlyAsAWholeNumberAndARefusalIsTold)
{
	const DeviceHandle hDevice = OpenCard({ { RegIntensity(0), 0x33 }, { REG_CH_MODE, 0x01 } });
	struct Case
	{
		int nFunction;
		const wchar_t* pszTyped;
		Prompt prompt;                   // the framework's; None: sent
		long long nSent;
		ResultCode nResult;              // of the setter; not RC_OK: "设置失败！"
		std::vector<Transfer> transfers; // none where the library refuses the value
	};
	const Case cases[] = {
		{ F_SET_INTENSITY, L"", Prompt::NotAnInteger, 0, RC_OK, {} },  // right after the open, the field still empty
		{ F_SET_INTENSITY, L"200", Prompt::None, 200, RC_OK, { W(4, 200) } },
		{ F_SET_INTENSITY, L" 12 ", Prompt::None, 12, RC_OK, { W(4, 12) } },
		{ F_SET_INTENSITY, L"+7", Prompt::None, 7, RC_OK, { W(4, 7) } },
		{ F_SET_INTENSITY, L"0", Prompt::None, 0, RC_OK, { W(4, 0) } },
		{ F_SET_INTENSITY, L"255", Prompt::None, 255, RC_OK, { W(4, 255) } },
		{ F_SET_INTENSITY, L"abc", Prompt::NotAnInteger, 0, RC_OK, {} },
		{ F_SET_INTENSITY, L" 12abc", Prompt::NotAnInteger, 0, RC_OK, {} },
		{ F_SET_INTENSITY, L"12 34", Prompt::NotAnInteger, 0, RC_OK, {} },
		{ F_SET_INTENSITY, L"1e3", Prompt::NotAnInteger, 0, RC_OK, {} },
		{ F_SET_INTENSITY, L"99999999999", Prompt::NotAnInteger, 0, RC_OK, {} },
		{ F_SET_INTENSITY, L"-99999999999", Prompt::NotAnInteger, 0, RC_OK, {} },
		{ F_SET_INTENSITY, L"256", Prompt::OutOfRange, 0, RC_OK, {} },
		{ F_SET_INTENSITY, L"300", Prompt::OutOfRange, 0, RC_OK, {} },   // its low byte would reach the card
		{ F_SET_INTENSITY, L"-5", Prompt::OutOfRange, 0, RC_OK, {} },
		{ F_SET_DELAY, L"1284", Prompt::None, 1284, RC_OK, { W(6, 0x00), W(7, 0x01) } },
		{ F_SET_DELAY, L"20476", Prompt::None, 20476, RC_BAD_ARGUMENT, {} },
		{ F_SET_DELAY, L"x", Prompt::NotAnInteger, 0, RC_OK, {} },
		{ F_SET_DURATION, L"-1", Prompt::None, -1, RC_BAD_ARGUMENT, {} },
		{ F_SET_DURATION, L"2147483648", Prompt::NotAnInteger, 0, RC_OK, {} },
		{ F_SET_MODE, L"5", Prompt::None, 5, RC_BAD_ARGUMENT, { R(REG_CH_MODE, 0x01) } },
		{ F_SET_MODE, L"-1", Prompt::None, -1, RC_BAD_ARGUMENT, { R(REG_CH_MODE, 0x01) } },
		{ F_SET_MODE, L"1", Prompt::None, 1, RC_OK, { R(REG_CH_MODE, 0x01), W(REG_CH_MODE, 0x01) } },
	};
	static const char* const SETTER_OF[] = { SET_INTENSITY, NULL, SET_DELAY, NULL, SET_DURATION, NULL, NULL, NULL, SET_MODE, NULL };
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << "\"" << Utf8(FUNCTIONS[c.nFunction]) << "\" with \"" << Utf8(c.pszTyped) << "\"");
		if (CurSel(IDC_COMBO_FUNCTION) != c.nFunction)
			Select(IDC_COMBO_FUNCTION, c.nFunction);
		if (c.pszTyped[0] != L'\0' || !Text(IDC_EDIT_SET_PARAM).empty())
			Type(IDC_EDIT_SET_PARAM, c.pszTyped);
		const UCHAR byIntensity = CardRegister(RegIntensity(0));
		const size_t nBoxes = Boxes().size();
		ClearRecords();
		Click(IDC_BTN_APPLY);

		const std::vector<AgentBox> boxes = BoxesFrom(nBoxes);
		if (c.prompt != Prompt::None)
		{
			ASSERT_EQ(1u, boxes.size()) << testing::PrintToString(boxes);
			ExpectPrompt(c.prompt, boxes[0]);
			ExpectRefusedField(IDC_EDIT_SET_PARAM, c.pszTyped);
			EXPECT_EQ(std::vector<LibraryCall>{}, HandlerCalls());
			EXPECT_EQ(byIntensity, CardRegister(RegIntensity(0)));
		}
		else
		{
			const std::vector<LibraryCall> calls = HandlerCalls();
			ASSERT_EQ(std::vector<LibraryCall>{ LightCall(SETTER_OF[c.nFunction], hDevice, { 0, c.nSent }) }, calls);
			EXPECT_EQ(c.nResult, ResultCode(calls[0].nResult));
			if (c.nResult == RC_OK)
			{
				EXPECT_EQ(0u, boxes.size()) << testing::PrintToString(boxes);
			}
			else
			{
				ASSERT_EQ(1u, boxes.size()) << testing::PrintToString(boxes);
				ExpectDialogBox(SET_FAILED, boxes[0]);
				EXPECT_LT(calls[0].nSeq, boxes[0].nSeq);
			}
			EXPECT_EQ(c.pszTyped, Text(IDC_EDIT_SET_PARAM));
		}
		EXPECT_EQ(c.transfers, CardTransfers()) << "nothing refused reaches the card";
		EXPECT_EQ(L"", Text(IDC_EDIT_CUR_PARAM));
	}
	EXPECT_EQ(255, CardRegister(RegIntensity(0))) << "the refused brightness left the last one";
}

// Whatever the card does not take (a transfer fails, or the library refuses an
// argument) is told with "设置失败！", one box for one action of the person, and
// changes nothing that the dialog shows: the caption of 1031 and the on/off state
// that it names change only with a switch that the card took.
TEST(Light, ASettingThatTheCardDoesNotTakeIsToldAndChangesNothing)
{
	const int CH = 1;
	const DeviceHandle hDevice = OpenCard({ { REG_CH_MODE, 0x0F } });
	Select(IDC_COMBO_CHANNEL, CH);
	Scroll(IDC_SCROLLBAR_INTENSITY, SB_THUMBTRACK, BRIGHTNESS_MAX - 40); // the bar at 40
	Select(IDC_COMBO_FUNCTION, F_GET_INTENSITY);
	Click(IDC_BTN_APPLY);
	ASSERT_EQ(L"40", Text(IDC_EDIT_CUR_PARAM));
	Select(IDC_COMBO_FUNCTION, F_SET_INTENSITY);
	Type(IDC_EDIT_SET_PARAM, L"200");
	struct Case
	{
		const char* pszWhat;
		ULONG nFailingWrite;             // the register whose writes fail
		std::function<void()> act;
		std::vector<LibraryCall> calls;  // each with its result
		std::vector<ResultCode> results;
		std::vector<Transfer> transfers;
	};
	const std::vector<Case> cases = {
		{ "应用", RegIntensity(CH), [] { Click(IDC_BTN_APPLY); },
		  { LightCall(SET_INTENSITY, hDevice, { CH, 200 }) }, { RC_IO_FAILED }, { WFail(20, 200) } },
		{ "ON", REG_CH_ONOFF, [] { Click(IDC_BTN_CHANNEL_ONOFF); },
		  { LightCall(SET_STATE, hDevice, { CH, CH_STS_ON }) }, { RC_IO_FAILED },
		  { R(REG_CH_MODE, 0x0F), R(REG_CH_ONOFF, 0x00), WFail(REG_CH_ONOFF, 0x02) } },
		{ "频闪", REG_CH_MODE, [] { Click(IDC_RADIO_STROBE); },
		  { LightCall(SET_MODE, hDevice, { CH, 1 }) }, { RC_IO_FAILED }, { R(REG_CH_MODE, 0x0F), WFail(REG_CH_MODE, 0x0F) } },
		{ "PWM", REG_CH_MODE, [] { Click(IDC_RADIO_PWM); },
		  { LightCall(SET_MODE, hDevice, { CH, 0 }) }, { RC_IO_FAILED }, { R(REG_CH_MODE, 0x0F), WFail(REG_CH_MODE, 0x0F) } },
		{ "打开频闪开关", REG_STROBE_SWITCH, [] { Click(IDC_BTN_STROBE_SWITCH); },
		  { LightCall(SET_STATE, hDevice, { CH, CH_STS_STROBE }) }, { RC_IO_FAILED },
		  { R(REG_CH_MODE, 0x0F), R(REG_CH_ONOFF, 0x00), WFail(REG_STROBE_SWITCH, 0x02) } },
		{ "全部通道打开", REG_CH_ONOFF, [] { Click(IDC_BTN_ALL_CHANNELS_ON); },
		  { LightCall(SET_ALL_STATES, hDevice, { CH_STS_ON }) }, { RC_IO_FAILED }, { R(REG_CH_MODE, 0x0F), WFail(REG_CH_ONOFF, 0x0F) } },
		{ "全部通道关闭", REG_CH_ONOFF, [] { Click(IDC_BTN_ALL_CHANNELS_OFF); },
		  { LightCall(SET_ALL_STATES, hDevice, { CH_STS_OFF }) }, { RC_IO_FAILED }, { WFail(REG_CH_ONOFF, 0x00) } },
		// A step sent without the mouse (the bar's own keys): told at once.
		{ "line down", RegIntensity(CH), [] { Scroll(IDC_SCROLLBAR_INTENSITY, SB_LINEDOWN, 0); },
		  { LightCall(SET_INTENSITY, hDevice, { CH, 39 }) }, { RC_IO_FAILED }, { WFail(20, 39) } },
		{ "thumb track", RegIntensity(CH), [] { Scroll(IDC_SCROLLBAR_INTENSITY, SB_THUMBTRACK, 100); },
		  { LightCall(SET_INTENSITY, hDevice, { CH, 155 }) }, { RC_IO_FAILED }, { WFail(20, 155) } },
	};
	const Displays before = ReadDisplays();
	ASSERT_EQ(L"ON", before.strOnOff);
	ASSERT_EQ(BRIGHTNESS_MAX - 40, before.nBarPos);
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.pszWhat);
		FailWrites(c.nFailingWrite, true);
		const size_t nBoxes = Boxes().size();
		ClearRecords();
		c.act();
		const std::vector<LibraryCall> calls = HandlerCalls();
		EXPECT_EQ(c.calls, calls);
		std::vector<ResultCode> results;
		for (const LibraryCall& call : calls)
			results.push_back(ResultCode(call.nResult));
		EXPECT_EQ(c.results, results);
		EXPECT_EQ(c.transfers, CardTransfers());
		const std::vector<AgentBox> boxes = BoxesFrom(nBoxes);
		ASSERT_EQ(1u, boxes.size()) << testing::PrintToString(boxes);
		ExpectDialogBox(SET_FAILED, boxes[0]);
		EXPECT_EQ(before, ReadDisplays()) << "the caption, the fields and the bar stay";
		FailWrites(c.nFailingWrite, false);
	}
	EXPECT_EQ(0x00, CardRegister(REG_CH_ONOFF));
	EXPECT_EQ(0x0F, CardRegister(REG_CH_MODE));
	EXPECT_EQ(40, CardRegister(RegIntensity(CH))) << "the bar's 40 of the set-up";

	// The refused "ON" left the state off: the next press switches on, and only
	// now does the caption name "OFF".
	ClearRecords();
	Click(IDC_BTN_CHANNEL_ONOFF);
	EXPECT_EQ(std::vector<LibraryCall>{ LightCall(SET_STATE, hDevice, { CH, CH_STS_ON }) }, HandlerCalls());
	EXPECT_EQ(L"OFF", Text(IDC_BTN_CHANNEL_ONOFF));
	EXPECT_EQ(0x02, CardRegister(REG_CH_ONOFF));
	// A refused "OFF" keeps "OFF".
	FailWrites(REG_CH_ONOFF, true);
	Click(IDC_BTN_CHANNEL_ONOFF);
	EXPECT_EQ(L"OFF", Text(IDC_BTN_CHANNEL_ONOFF));
	FailWrites(REG_CH_ONOFF, false);
	ClearRecords();
	Click(IDC_BTN_CHANNEL_ONOFF);
	EXPECT_EQ(std::vector<LibraryCall>{ LightCall(SET_STATE, hDevice, { CH, CH_STS_OFF }) }, HandlerCalls());
	EXPECT_EQ(L"ON", Text(IDC_BTN_CHANNEL_ONOFF));
	EXPECT_EQ(0x00, CardRegister(REG_CH_ONOFF));

	// The bar's next step starts from the brightness that it still shows.
	ClearRecords();
	Scroll(IDC_SCROLLBAR_INTENSITY, SB_LINEUP, 0);
	EXPECT_EQ(std::vector<LibraryCall>{ LightCall(SET_INTENSITY, hDevice, { CH, 41 }) }, HandlerCalls());
	EXPECT_EQ(L"41", Text(IDC_EDIT_INTENSITY));
	EXPECT_EQ(41, CardRegister(RegIntensity(CH)));
	EXPECT_EQ(std::vector<std::wstring>(10, SET_FAILED), TextsOf(Boxes()));
}

/////////////////////////////////////////////////////////////////////////////
// The brightness bar

struct BarStep
{
	UINT nCode;
	UINT nPos;        // carried by the message
	int nBrightness;  // shown afterwards in edit 1036; the bar at 255 minus it
	bool bSent;       // Set_Intensity with it
};

void PrintTo(const BarStep& step, std::ostream* os)
{
	*os << "code " << step.nCode << " at " << step.nPos;
}

// Runs the steps on the bar; bConnected: each sent step reaches channel 0 of the card.
void RunBarSteps(const std::vector<BarStep>& steps, DeviceHandle hDevice)
{
	std::wstring strShown = Text(IDC_EDIT_INTENSITY);
	for (const BarStep& step : steps)
	{
		SCOPED_TRACE(testing::PrintToString(step));
		ClearRecords();
		Scroll(IDC_SCROLLBAR_INTENSITY, step.nCode, step.nPos);
		if (step.bSent)
			strShown = std::to_wstring(step.nBrightness);
		EXPECT_EQ(strShown, Text(IDC_EDIT_INTENSITY));
		EXPECT_EQ(BRIGHTNESS_MAX - step.nBrightness, ScrollPos(IDC_SCROLLBAR_INTENSITY));
		if (hDevice != 0 && step.bSent)
		{
			EXPECT_EQ(std::vector<LibraryCall>{ LightCall(SET_INTENSITY, hDevice, { 0, step.nBrightness }) }, HandlerCalls());
			EXPECT_EQ(std::vector<Transfer>{ W(4, UCHAR(step.nBrightness)) }, CardTransfers());
		}
		else
		{
			EXPECT_EQ(std::vector<LibraryCall>{}, HandlerCalls());
			EXPECT_EQ(std::vector<Transfer>{}, CardTransfers());
		}
	}
}

TEST(Light, TheBarStepsStopAtItsEndsAndTheThumbTrackSendsEachPosition)
{
	const DeviceHandle hDevice = OpenCard();
	RunBarSteps({
		{ SB_LINEDOWN, 0, 254, true },  // the untouched bar shows 255
		{ SB_LINEUP, 0, 255, true },
		{ SB_LINEUP, 0, 255, true },    // at the top: repositioned, sent again
		{ SB_PAGEUP, 0, 255, true },
		{ SB_PAGEDOWN, 0, 250, true },
		{ SB_THUMBPOSITION, 100, 250, false },
		{ SB_TOP, 0, 250, false },
		{ SB_BOTTOM, 0, 250, false },
		{ SB_ENDSCROLL, 0, 250, false },
		{ SB_THUMBTRACK, 252, 3, true },
		{ SB_PAGEDOWN, 0, 0, true },    // 3 - 5 is held at 0
		{ SB_LINEDOWN, 0, 0, true },    // at the bottom: repositioned, sent again
		{ SB_PAGEDOWN, 0, 0, true },
		{ SB_LINEUP, 0, 1, true },
		{ SB_PAGEUP, 0, 6, true },
		{ SB_THUMBTRACK, 0, 255, true },
		{ SB_THUMBTRACK, 128, 127, true },
		{ SB_THUMBTRACK, 129, 126, true },
		{ SB_THUMBPOSITION, 129, 126, false }, // releasing the thumb sends nothing more
	}, hDevice);

	// "应用" with 100 sends 100 and leaves the bar; its next step starts from the bar.
	Type(IDC_EDIT_SET_PARAM, L"100");
	ClearRecords();
	Click(IDC_BTN_APPLY);
	EXPECT_EQ(std::vector<LibraryCall>{ LightCall(SET_INTENSITY, hDevice, { 0, 100 }) }, HandlerCalls());
	EXPECT_EQ(100, CardRegister(RegIntensity(0)));
	EXPECT_EQ(L"126", Text(IDC_EDIT_INTENSITY));
	EXPECT_EQ(129, ScrollPos(IDC_SCROLLBAR_INTENSITY));
	RunBarSteps({ { SB_LINEUP, 0, 127, true } }, hDevice);
	EXPECT_EQ(0u, Boxes().size()) << testing::PrintToString(Boxes());
}

TEST(Light, WithoutACardTheBarAndItsFieldFollowEveryStepAndNothingIsSent)
{
	RunBarSteps({
		{ SB_LINEDOWN, 0, 254, true },
		{ SB_PAGEDOWN, 0, 249, true },
		{ SB_THUMBTRACK, 200, 55, true },
		{ SB_LINEUP, 0, 56, true },
		{ SB_ENDSCROLL, 0, 56, false },
		{ SB_PAGEUP, 0, 61, true },
	}, 0);
	EXPECT_EQ(std::vector<LibraryCall>{}, Calls());
	EXPECT_EQ(0u, Boxes().size()) << "the bar's handler has no guard box: " << testing::PrintToString(Boxes());
}

// The mouse on the bar: the bar holds it from the press to the release and sends
// a setting for every step between; the card takes each, or the drag or click
// is told once, when the mouse is let go, and the bar stays where it was.
TEST(Light, ADragOrAClickOfTheBarIsOneSettingAndToldOnceWhenTheCardDoesNotTakeIt)
{
	const DeviceHandle hDevice = OpenCard({ { RegIntensity(0), 77 } });
	struct Action
	{
		const char* pszWhat;
		bool bFail;     // writes of the brightness fail
		bool bDrag;     // the thumb dragged down; otherwise a click on the down arrow
	};
	const Action actions[] = {
		{ "a drag", false, true },
		{ "a click on the arrow", false, false },
		{ "a drag, the card failing", true, true },
		{ "a click on the arrow, the card failing", true, false },
		{ "a click on the arrow, the card back", false, false },
	};
	for (const Action& a : actions)
	{
		SCOPED_TRACE(a.pszWhat);
		const int nPos = ScrollPos(IDC_SCROLLBAR_INTENSITY);
		const std::wstring strShown = Text(IDC_EDIT_INTENSITY);
		const UCHAR byCard = CardRegister(RegIntensity(0));
		FailWrites(RegIntensity(0), a.bFail);
		const size_t nBoxes = Boxes().size();
		ClearRecords();
		if (a.bDrag)
		{
			const POINT pt = BarThumb();
			Drag(IDC_SCROLLBAR_INTENSITY, pt, { { pt.x, pt.y + 6 }, { pt.x, pt.y + 12 }, { pt.x, pt.y + 18 } });
		}
		else
		{
			Drag(IDC_SCROLLBAR_INTENSITY, BarDownArrow());
		}

		const std::vector<LibraryCall> calls = HandlerCalls();
		ASSERT_FALSE(calls.empty());
		if (a.bDrag)
		{
			EXPECT_LE(3u, calls.size()) << "each step of the drag is sent";
		}
		else
		{
			EXPECT_EQ(std::vector<LibraryCall>{ LightCall(SET_INTENSITY, hDevice, { 0, BRIGHTNESS_MAX - nPos - 1 }) }, calls);
		}
		for (const LibraryCall& call : calls)
			EXPECT_EQ(a.bFail ? RC_IO_FAILED : RC_OK, ResultCode(call.nResult)) << testing::PrintToString(call);
		const std::vector<AgentBox> boxes = BoxesFrom(nBoxes);
		if (a.bFail)
		{
			ASSERT_EQ(1u, boxes.size()) << testing::PrintToString(boxes);
			ExpectDialogBox(SET_FAILED, boxes[0]);
			EXPECT_LT(calls.back().nSeq, boxes[0].nSeq) << "told once the mouse is let go";
			EXPECT_EQ(nPos, ScrollPos(IDC_SCROLLBAR_INTENSITY));
			EXPECT_EQ(strShown, Text(IDC_EDIT_INTENSITY));
			EXPECT_EQ(byCard, CardRegister(RegIntensity(0)));
		}
		else
		{
			EXPECT_EQ(0u, boxes.size()) << testing::PrintToString(boxes);
			const int nBrightness = int(calls.back().args.back());
			EXPECT_LT(nBrightness, BRIGHTNESS_MAX - nPos) << "the bar went down";
			EXPECT_EQ(BRIGHTNESS_MAX - nBrightness, ScrollPos(IDC_SCROLLBAR_INTENSITY));
			EXPECT_EQ(std::to_wstring(nBrightness), Text(IDC_EDIT_INTENSITY));
			EXPECT_EQ(nBrightness, CardRegister(RegIntensity(0)));
		}
	}
}

// A press of the bar while the filter field holds an entry that the exchange
// refuses, as a person's mouse makes it: the prompt comes once, at the press, and
// the press ends with it; the press's one step is sent after the prompt. Neither
// the hold nor the release does anything more, no exchange begins inside the
// prompt's, and the bar, its field and the card agree afterwards. The typed
// entry stays, selected, for the person to mend.
TEST(Light, APressOfTheBarWithARefusedFieldIsOnePromptAndOneStep)
{
	const DeviceHandle hDevice = OpenCard({ { RegIntensity(0), 77 } });
	struct Gesture
	{
		const char* pszWhat;
		std::function<void()> act;
		int nStep; // what the press does to the brightness that the bar shows; DRAGGED: lowers it
	};
	const int DRAGGED = INT_MIN;
	const std::vector<Gesture> gestures = {
		{ "a hold on the down arrow", [] {
			const POINT pt = BarDownArrow();
			MouseDown(IDC_SCROLLBAR_INTENSITY, pt);
			Hold(700); // the bar's auto-repeat would have stepped many times
			MouseUp(IDC_SCROLLBAR_INTENSITY, pt);
		  }, -1 },
		{ "a hold on the track below the thumb", [] {
			const POINT pt = BarTrackBelowThumb();
			MouseDown(IDC_SCROLLBAR_INTENSITY, pt);
			Hold(700);
			MouseUp(IDC_SCROLLBAR_INTENSITY, pt);
		  }, -5 },
		{ "a drag of the thumb", [] {
			const POINT pt = BarThumb();
			MouseDown(IDC_SCROLLBAR_INTENSITY, pt);
			for (int dy : { 5, 10, 15 })
			{
				MouseMove(IDC_SCROLLBAR_INTENSITY, { pt.x, pt.y + dy });
				Hold(100);
			}
			MouseUp(IDC_SCROLLBAR_INTENSITY, { pt.x, pt.y + 15 });
		  }, DRAGGED }, // the prompt comes at the thumb's first track, and that position is sent
		{ "a click on the down arrow whose press and release come together", [] {
			Drag(IDC_SCROLLBAR_INTENSITY, BarDownArrow());
		  }, -1 },
		{ "the down key, the bar having the focus", [] {
			OnUi([] { ::SendMessageW(Dialog(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(IDC_SCROLLBAR_INTENSITY)), TRUE); });
			Key(VK_DOWN);
		  }, -1 },
	};
	for (Prompt prompt : { Prompt::NotAnInteger, Prompt::OutOfRange })
	{
		const std::wstring strEntry = prompt == Prompt::NotAnInteger ? L"abc" : L"300";
		for (const Gesture& g : gestures)
		{
			SCOPED_TRACE(testing::Message() << g.pszWhat << ", \"" << Utf8(strEntry) << "\" in the filter field");
			Type(IDC_EDIT_FILTER_TIME, strEntry);
			const int nBefore = BRIGHTNESS_MAX - ScrollPos(IDC_SCROLLBAR_INTENSITY);
			const size_t nBoxes = Boxes().size();
			ClearRecords();
			g.act();
			EXPECT_TRUE(WaitTicks(5)); // nothing comes after the release

			const std::vector<AgentBox> boxes = BoxesFrom(nBoxes);
			ASSERT_EQ(1u, boxes.size()) << testing::PrintToString(boxes);
			ExpectPrompt(prompt, boxes[0]);
			const std::vector<LibraryCall> calls = HandlerCalls();
			ASSERT_EQ(1u, calls.size()) << testing::PrintToString(calls);
			const int nBrightness = g.nStep == DRAGGED ? int(calls[0].args.back()) : std::max(0, nBefore + g.nStep);
			if (g.nStep == DRAGGED)
			{
				// The thumb's first track message, at the press or its first move: the
				// bar rounds the thumb's pixels, so it may be one above where it was.
				EXPECT_LE(nBrightness, nBefore + 1);
			}
			EXPECT_EQ(std::vector<LibraryCall>{ LightCall(SET_INTENSITY, hDevice, { 0, nBrightness }) }, calls);
			EXPECT_LT(boxes[0].nSeq, calls[0].nSeq) << "the step is sent after the prompt";
			EXPECT_EQ(RC_OK, ResultCode(calls[0].nResult));
			EXPECT_EQ(BRIGHTNESS_MAX - nBrightness, ScrollPos(IDC_SCROLLBAR_INTENSITY));
			EXPECT_EQ(std::to_wstring(nBrightness), Text(IDC_EDIT_INTENSITY));
			EXPECT_EQ(nBrightness, CardRegister(RegIntensity(0)));
			ExpectRefusedField(IDC_EDIT_FILTER_TIME, strEntry);
			OnUi([] { EXPECT_TRUE(::GetCapture() == NULL) << "the bar let the mouse go"; });
		}
	}

	// Without a card: the one prompt, and nothing for the card.
	Click(IDC_BTN_CLOSE);
	for (const Gesture& g : { gestures[0], gestures[3] })
	{
		SCOPED_TRACE(testing::Message() << g.pszWhat << ", no card open");
		Type(IDC_EDIT_FILTER_TIME, L"abc");
		const size_t nBoxes = Boxes().size();
		ClearRecords();
		g.act();
		EXPECT_TRUE(WaitTicks(5));
		const std::vector<AgentBox> boxes = BoxesFrom(nBoxes);
		ASSERT_EQ(1u, boxes.size()) << testing::PrintToString(boxes);
		ExpectPrompt(Prompt::NotAnInteger, boxes[0]);
		EXPECT_EQ(std::vector<LibraryCall>{}, HandlerCalls());
		ExpectRefusedField(IDC_EDIT_FILTER_TIME, L"abc");
		OnUi([] { EXPECT_TRUE(::GetCapture() == NULL) << "the bar let the mouse go"; });
	}
}

/////////////////////////////////////////////////////////////////////////////
// The channel list

TEST(Light, TheChannelPickedIsTheChannelOfTheNextCallsAndNothingElseChanges)
{
	const DeviceHandle hDevice = OpenCard({ { REG_CH_MODE, 0x0F } });
	Scroll(IDC_SCROLLBAR_INTENSITY, SB_LINEDOWN, 0); // 254 to channel 0
	Select(IDC_COMBO_FUNCTION, F_GET_INTENSITY);
	Click(IDC_BTN_APPLY);
	Type(IDC_EDIT_SET_PARAM, L"42");
	const Displays before = ReadDisplays();
	ASSERT_EQ(L"254", before.strCurParam);

	ClearRecords();
	Select(IDC_COMBO_CHANNEL, 2);
	EXPECT_EQ(std::vector<LibraryCall>{}, HandlerCalls());
	EXPECT_EQ(std::vector<Transfer>{}, CardTransfers());
	Displays after = before;
	after.strChannel = L"通道3";
	EXPECT_EQ(after, ReadDisplays()) << "the fields, the bar and the caption keep what they showed";

	// The bar's next step: its own brightness, changed by the step, to the new channel.
	Scroll(IDC_SCROLLBAR_INTENSITY, SB_LINEDOWN, 0);
	EXPECT_EQ(std::vector<LibraryCall>{ LightCall(SET_INTENSITY, hDevice, { 2, 253 }) }, HandlerCalls());
	EXPECT_EQ(std::vector<Transfer>{ W(36, 253) }, CardTransfers());
	EXPECT_EQ(254, CardRegister(RegIntensity(0)));

	ClearRecords();
	Click(IDC_BTN_APPLY);
	EXPECT_EQ(std::vector<LibraryCall>{ LightCall(GET_INTENSITY, hDevice, { 2, 253 }) }, HandlerCalls());
	EXPECT_EQ(L"253", Text(IDC_EDIT_CUR_PARAM));

	// Index n of the list is channel n, in every single-channel call.
	for (int ch = 0; ch < 4; ch++)
	{
		SCOPED_TRACE(testing::Message() << "通道" << ch + 1);
		Select(IDC_COMBO_CHANNEL, ch);
		ClearRecords();
		Scroll(IDC_SCROLLBAR_INTENSITY, SB_THUMBTRACK, BRIGHTNESS_MAX - (10 + ch));
		Click(IDC_RADIO_STROBE);
		Click(IDC_BTN_STROBE_SWITCH);
		EXPECT_EQ((std::vector<LibraryCall>{ LightCall(SET_INTENSITY, hDevice, { ch, 10 + ch }),
		                                     LightCall(SET_MODE, hDevice, { ch, 1 }),
		                                     LightCall(SET_STATE, hDevice, { ch, CH_STS_STROBE }) }), HandlerCalls());
		EXPECT_EQ(10 + ch, CardRegister(RegIntensity(ch)));
		EXPECT_EQ(1 << ch, CardRegister(REG_STROBE_SWITCH));
	}
	EXPECT_EQ(0u, Boxes().size()) << testing::PrintToString(Boxes());
}

/////////////////////////////////////////////////////////////////////////////
// The on/off button and the all-channels buttons

TEST(Light, TheOnOffButtonTogglesOneStateAcrossChannelsAndTheAllChannelsButtonsLeaveIt)
{
	const DeviceHandle hDevice = OpenCard({ { REG_CH_MODE, 0x0F } });
	ASSERT_EQ(L"ON", Text(IDC_BTN_CHANNEL_ONOFF));

	struct Press
	{
		int nChannel;       // picked in the list before the press
		int nID;
		std::vector<LibraryCall> calls;
		std::vector<Transfer> transfers;
		const wchar_t* pszCaption; // of 1031 afterwards
	};
	const Press presses[] = {
		{ 0, IDC_BTN_CHANNEL_ONOFF, { LightCall(SET_STATE, hDevice, { 0, CH_STS_ON }) },
		  { R(REG_CH_MODE, 0x0F), R(REG_CH_ONOFF, 0x00), W(REG_CH_ONOFF, 0x01) }, L"OFF" },
		// One state for the dialog: channel 1, never switched on, is switched off.
		{ 1, IDC_BTN_CHANNEL_ONOFF, { LightCall(SET_STATE, hDevice, { 1, CH_STS_OFF }) },
		  { R(REG_CH_MODE, 0x0F), R(REG_CH_ONOFF, 0x01), W(REG_CH_ONOFF, 0x01) }, L"ON" },
		{ 1, IDC_BTN_CHANNEL_ONOFF, { LightCall(SET_STATE, hDevice, { 1, CH_STS_ON }) },
		  { R(REG_CH_MODE, 0x0F), R(REG_CH_ONOFF, 0x01), W(REG_CH_ONOFF, 0x03) }, L"OFF" },
		// The all-channels buttons switch the card and leave the caption and the state.
		{ 1, IDC_BTN_ALL_CHANNELS_OFF, { LightCall(SET_ALL_STATES, hDevice, { CH_STS_OFF }) },
		  { W(REG_CH_ONOFF, 0x00) }, L"OFF" },
		{ 1, IDC_BTN_ALL_CHANNELS_ON, { LightCall(SET_ALL_STATES, hDevice, { CH_STS_ON }) },
		  { R(REG_CH_MODE, 0x0F), W(REG_CH_ONOFF, 0x0F) }, L"OFF" },
		{ 3, IDC_BTN_CHANNEL_ONOFF, { LightCall(SET_STATE, hDevice, { 3, CH_STS_OFF }) },
		  { R(REG_CH_MODE, 0x0F), R(REG_CH_ONOFF, 0x0F), W(REG_CH_ONOFF, 0x07) }, L"ON" },
		{ 3, IDC_BTN_ALL_CHANNELS_ON, { LightCall(SET_ALL_STATES, hDevice, { CH_STS_ON }) },
		  { R(REG_CH_MODE, 0x0F), W(REG_CH_ONOFF, 0x0F) }, L"ON" },
		{ 3, IDC_BTN_CHANNEL_ONOFF, { LightCall(SET_STATE, hDevice, { 3, CH_STS_ON }) },
		  { R(REG_CH_MODE, 0x0F), R(REG_CH_ONOFF, 0x0F), W(REG_CH_ONOFF, 0x0F) }, L"OFF" },
	};
	for (size_t i = 0; i < sizeof(presses) / sizeof(presses[0]); i++)
	{
		const Press& p = presses[i];
		SCOPED_TRACE(testing::Message() << "press " << i + 1 << ": control " << p.nID << " on channel " << p.nChannel);
		if (CurSel(IDC_COMBO_CHANNEL) != p.nChannel)
			Select(IDC_COMBO_CHANNEL, p.nChannel);
		ClearRecords();
		Click(p.nID);
		EXPECT_EQ(p.calls, HandlerCalls());
		EXPECT_EQ(p.transfers, CardTransfers());
		EXPECT_EQ(p.pszCaption, Text(IDC_BTN_CHANNEL_ONOFF));
	}

	// "全部通道打开" switches on just the channels whose first mode bit is set.
	SetRegisters({ { REG_CH_MODE, 0x3C } });
	ClearRecords();
	Click(IDC_BTN_ALL_CHANNELS_ON);
	EXPECT_EQ((std::vector<Transfer>{ R(REG_CH_MODE, 0x3C), W(REG_CH_ONOFF, 0x0C) }), CardTransfers());
	EXPECT_EQ(L"OFF", Text(IDC_BTN_CHANNEL_ONOFF));
	EXPECT_EQ(0u, Boxes().size()) << testing::PrintToString(Boxes());
}

/////////////////////////////////////////////////////////////////////////////
// The mode radio buttons and the strobe switch

TEST(Light, TheRadioButtonsSendTheirModeAndTheStrobeSwitchItsState)
{
	const int CH = 1;
	const DeviceHandle hDevice = OpenCard({ { REG_CH_MODE, 0x20 }, { REG_CH_ONOFF, 0x05 } }); // channel 1 in mode 3
	Select(IDC_COMBO_CHANNEL, CH);

	struct Press
	{
		int nID;
		std::vector<LibraryCall> calls;
		std::vector<Transfer> transfers;
		int nTicked; // the radio button ticked afterwards
	};
	const Press presses[] = {
		{ IDC_RADIO_STROBE, { LightCall(SET_MODE, hDevice, { CH, 1 }) }, { R(REG_CH_MODE, 0x20), W(REG_CH_MODE, 0x02) }, IDC_RADIO_STROBE },
		{ IDC_BTN_STROBE_SWITCH, { LightCall(SET_STATE, hDevice, { CH, CH_STS_STROBE }) },
		  { R(REG_CH_MODE, 0x02), R(REG_CH_ONOFF, 0x05), W(REG_STROBE_SWITCH, 0x02) }, IDC_RADIO_STROBE },
		{ IDC_RADIO_PWM, { LightCall(SET_MODE, hDevice, { CH, 0 }) }, { R(REG_CH_MODE, 0x02), W(REG_CH_MODE, 0x02) }, IDC_RADIO_PWM },
		{ IDC_RADIO_PWM, { LightCall(SET_MODE, hDevice, { CH, 0 }) }, { R(REG_CH_MODE, 0x02), W(REG_CH_MODE, 0x02) }, IDC_RADIO_PWM },
	};
	for (const Press& p : presses)
	{
		SCOPED_TRACE(testing::Message() << "control " << p.nID);
		ClearRecords();
		Click(p.nID);
		EXPECT_EQ(p.calls, HandlerCalls());
		EXPECT_EQ(p.transfers, CardTransfers());
		EXPECT_EQ(BST_CHECKED, Check(p.nTicked));
		EXPECT_EQ(BST_UNCHECKED, Check(p.nTicked == IDC_RADIO_PWM ? IDC_RADIO_STROBE : IDC_RADIO_PWM));
	}
	EXPECT_EQ(0x05, CardRegister(REG_CH_ONOFF)) << "the strobe switch leaves the on/off register";

	// A channel whose first mode bit is clear gets no strobe switch.
	SetRegisters({ { REG_CH_MODE, 0x00 }, { REG_STROBE_SWITCH, 0x00 } });
	ClearRecords();
	Click(IDC_BTN_STROBE_SWITCH);
	EXPECT_EQ(std::vector<LibraryCall>{ LightCall(SET_STATE, hDevice, { CH, CH_STS_STROBE }) }, HandlerCalls());
	EXPECT_EQ((std::vector<Transfer>{ R(REG_CH_MODE, 0x00), R(REG_CH_ONOFF, 0x05) }), CardTransfers());
	EXPECT_EQ(0u, Boxes().size()) << testing::PrintToString(Boxes());
}

// The two radio buttons are the dialog's only display of the mode: a mode that
// the card does not take is told, and the check mark goes back to the mode that
// the card took last (PWM, as at start, before any).
TEST(Light, AModeThatTheCardDoesNotTakeLeavesTheCheckMarkOnTheModeItTookLast)
{
	const DeviceHandle hDevice = OpenCard({ { REG_CH_MODE, 0x00 } });
	struct Press
	{
		int nID;
		bool bFail;   // the card's mode writes fail
		int nTicked;  // the radio button ticked afterwards
	};
	const Press presses[] = {
		{ IDC_RADIO_STROBE, true, IDC_RADIO_PWM },   // none taken yet: PWM, as at start
		{ IDC_RADIO_PWM, true, IDC_RADIO_PWM },
		{ IDC_RADIO_STROBE, false, IDC_RADIO_STROBE },
		{ IDC_RADIO_PWM, true, IDC_RADIO_STROBE },
		{ IDC_RADIO_STROBE, true, IDC_RADIO_STROBE }, // the ticked one, clicked again
		{ IDC_RADIO_PWM, false, IDC_RADIO_PWM },
		{ IDC_RADIO_STROBE, true, IDC_RADIO_PWM },
	};
	for (const Press& p : presses)
	{
		SCOPED_TRACE(testing::Message() << (p.nID == IDC_RADIO_PWM ? "PWM" : "频闪") << (p.bFail ? ", refused" : ""));
		FailWrites(REG_CH_MODE, p.bFail);
		const UCHAR byMode = CardRegister(REG_CH_MODE);
		const size_t nBoxes = Boxes().size();
		ClearRecords();
		Click(p.nID);
		const std::vector<LibraryCall> calls = HandlerCalls();
		ASSERT_EQ(std::vector<LibraryCall>{ LightCall(SET_MODE, hDevice, { 0, p.nID == IDC_RADIO_STROBE ? 1 : 0 }) }, calls);
		EXPECT_EQ(p.bFail ? RC_IO_FAILED : RC_OK, ResultCode(calls[0].nResult));
		const std::vector<AgentBox> boxes = BoxesFrom(nBoxes);
		if (p.bFail)
		{
			ASSERT_EQ(1u, boxes.size()) << testing::PrintToString(boxes);
			ExpectDialogBox(SET_FAILED, boxes[0]);
			EXPECT_EQ(byMode, CardRegister(REG_CH_MODE)) << "the card kept its mode";
		}
		else
		{
			EXPECT_EQ(0u, boxes.size()) << testing::PrintToString(boxes);
		}
		EXPECT_EQ(BST_CHECKED, Check(p.nTicked));
		EXPECT_EQ(BST_UNCHECKED, Check(p.nTicked == IDC_RADIO_PWM ? IDC_RADIO_STROBE : IDC_RADIO_PWM));
	}
}

/////////////////////////////////////////////////////////////////////////////
// The edit fields of the combo boxes

TEST(Light, TextTypedIntoTheCombosEditFieldsIsNeverRead)
{
	const DeviceHandle hDevice = OpenCard({ { REG_CH_MODE, 0x0F }, { RegIntensity(1), 88 }, { RegIntensity(3), 99 } });
	Select(IDC_COMBO_CHANNEL, 1);
	Type(IDC_EDIT_SET_PARAM, L"9");

	// "通道4" typed over "通道2": no selection change, the calls still go to channel 1.
	ClearRecords();
	TypeIntoCombo(IDC_COMBO_CHANNEL, L"通道4");
	EXPECT_EQ(L"通道4", Text(IDC_COMBO_CHANNEL));
	EXPECT_EQ(std::vector<LibraryCall>{}, HandlerCalls());
	Click(IDC_BTN_CHANNEL_ONOFF);
	Scroll(IDC_SCROLLBAR_INTENSITY, SB_LINEDOWN, 0);
	EXPECT_EQ((std::vector<LibraryCall>{ LightCall(SET_STATE, hDevice, { 1, CH_STS_ON }),
	                                     LightCall(SET_INTENSITY, hDevice, { 1, 254 }) }), HandlerCalls());

	// A getter's name typed over "1.设置亮度": "应用" goes by the list's selection,
	// which typing leaves at "1.设置亮度" or at none; the getter is never run.
	const std::wstring strCurParam = Text(IDC_EDIT_CUR_PARAM);
	TypeIntoCombo(IDC_COMBO_FUNCTION, L"2.得到当前亮度");
	EXPECT_EQ(L"2.得到当前亮度", Text(IDC_COMBO_FUNCTION));
	const int nSel = CurSel(IDC_COMBO_FUNCTION);
	ASSERT_TRUE(nSel == -1 || nSel == F_SET_INTENSITY) << "selection " << nSel;
	ClearRecords();
	Click(IDC_BTN_APPLY);
	if (nSel == F_SET_INTENSITY)
	{
		EXPECT_EQ(std::vector<LibraryCall>{ LightCall(SET_INTENSITY, hDevice, { 1, 9 }) }, HandlerCalls());
	}
	else
	{
		EXPECT_EQ(std::vector<LibraryCall>{}, HandlerCalls()) << "no function is selected";
	}
	EXPECT_EQ(strCurParam, Text(IDC_EDIT_CUR_PARAM));
	EXPECT_EQ(0u, Boxes().size()) << testing::PrintToString(Boxes());
}

} // namespace
