// ScenarioSupport.cpp - what the scenarios of the main dialog share.
#include "ScenarioSupport.h"

#include <CH367Sim.h>
#include <resource.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Replaces only the first occurrence; a text without strFrom comes back unchanged, with no error.
std::wstring Replaced(std::wstring str, const std::wstring& strFrom, const std::wstring& strTo)
{
	const size_t nAt = str.find(strFrom);
	if (nAt != std::wstring::npos)
		str.replace(nAt, strFrom.size(), strTo);
	return str;
}

// Reads the simulator on the user-interface thread while the dialog is there;
// once it is gone that thread is held, and nothing else runs, so it is read here.
void ReadSimulator(const std::function<void()>& fn)
{
	if (DialogGone())
		fn();
	else
		OnUi(fn);
}

} // namespace

std::wstring ProgramString(UINT nID)
{
	const wchar_t* psz = NULL;
	// With a buffer size of 0, LoadStringW stores a pointer to the resource text itself and
	// returns its length. That text need not end in a null character, so the string is built from
	// pointer and length; an unknown nID gives an empty string.
	const int n = ::LoadStringW(Program(), nID, reinterpret_cast<LPWSTR>(&psz), 0);
	return n > 0 ? std::wstring(psz, size_t(n)) : std::wstring();
}

std::wstring PromptText(Prompt prompt)
{
	if (prompt == Prompt::NotAnInteger)
		return ProgramString(IDS_PARSE_INT);
	const std::wstring strFormat = ProgramString(IDS_PARSE_INT_RANGE);
	// Replaced would pass over a missing placeholder silently, so both are checked first.
	EXPECT_NE(std::wstring::npos, strFormat.find(L"%1")) << "the range prompt names its lower bound";
	EXPECT_NE(std::wstring::npos, strFormat.find(L"%2")) << "the range prompt names its upper bound";
	return Replaced(Replaced(strFormat, L"%1", L"0"), L"%2", L"255");
}

void ExpectPrompt(Prompt prompt, const AgentBox& box)
{
	EXPECT_EQ(APP_NAME, box.strCaption);
	EXPECT_EQ(PromptText(prompt), box.strText) << "shown: " << Utf8(box.strText);
	// A percent sign left in the box would mean that a bound was never filled in.
	EXPECT_EQ(std::wstring::npos, box.strText.find(L'%'));
	EXPECT_EQ(BoxIcon::Warning, box.icon) << "the exclamation icon";
	EXPECT_EQ(std::vector<int>{ IDOK }, box.anButtons);
	EXPECT_EQ(Dialog(), box.hOwner);
}

void ExpectDialogBox(const std::wstring& strText, const AgentBox& box)
{
	EXPECT_EQ(strText, box.strText) << "shown: " << Utf8(box.strText);
	EXPECT_EQ(APP_NAME, box.strCaption);
	EXPECT_EQ(BoxIcon::None, box.icon);
	EXPECT_EQ(std::vector<int>{ IDOK }, box.anButtons);
	EXPECT_EQ(Dialog(), box.hOwner);
}

void ExpectRefusedField(int nEditID, const std::wstring& strText)
{
	EXPECT_EQ(nEditID, FocusId()) << "the focus is on the refused field";
	EXPECT_EQ(strText, Text(nEditID)) << "the entry stays";
	// For example, "abc" must give the selection (0, 3); an empty entry gives (0, 0).
	EXPECT_EQ(std::make_pair(0, int(strText.size())), Selection(nEditID)) << "all of it selected";
}

void SetFieldText(int nEditID, const std::wstring& strText)
{
	OnUi([&] { ::SetWindowTextW(Item(nEditID), strText.c_str()); });
}

std::vector<AgentBox> BoxesFrom(size_t nFrom)
{
	const std::vector<AgentBox> boxes = Boxes();
	// Clamped, so that an nFrom beyond the recorded boxes gives an empty list instead of an
	// iterator past the end.
	return std::vector<AgentBox>(boxes.begin() + std::min(nFrom, boxes.size()), boxes.end());
}

std::vector<std::wstring> TextsOf(const std::vector<AgentBox>& boxes)
{
	std::vector<std::wstring> texts;
	for (const AgentBox& box : boxes)
		texts.push_back(box.strText);
	return texts;
}

std::vector<LibraryCall> HandlerCalls()
{
	return AsStored(CallsExcept(REFRESH_CALLS));
}

void ClearRecords()
{
	// Both records are emptied in one visit to the user-interface thread, so no timer tick is
	// handled between the two.
	OnUi([] {
		ClearCalls();
		CH367Sim_ClearLog();
	});
}

UCHAR CardRegister(ULONG nReg)
{
	UCHAR byValue = 0;
	ReadSimulator([&] { byValue = SimRegister(SLOT, nReg); });
	return byValue;
}

void FailReads(ULONG nReg, bool bFail)
{
	OnUi([=] { CH367Sim_FailRegister(SLOT, nReg, bFail ? TRUE : FALSE, FALSE); });
}

void FailWrites(ULONG nReg, bool bFail)
{
	OnUi([=] { CH367Sim_FailRegister(SLOT, nReg, FALSE, bFail ? TRUE : FALSE); });
}

void SetCardLines(LineWord dwInputs, LineWord dwOutputs)
{
	// For example, dwOutputs 0x1234 puts 0x34 into REG_DO_LO and 0x12 into REG_DO_HI. Setting all
	// of it in one visit keeps a refresh from reading half-changed lines.
	OnUi([=] {
		CH367Sim_SetInputs(SLOT, USHORT(dwInputs));
		CH367Sim_SetRegister(SLOT, REG_DO_LO, UCHAR(dwOutputs & 0xFF));
		CH367Sim_SetRegister(SLOT, REG_DO_HI, UCHAR((dwOutputs >> 8) & 0xFF));
	});
}

std::vector<CH367SimCall> BridgeCallsButReads()
{
	std::vector<CH367SimCall> calls;
	ReadSimulator([&] {
		for (const CH367SimCall& call : LoggedCalls())
			if (call.kind != CH367SIM_READ_IO)
				calls.push_back(call);
	});
	return calls;
}

POINT BarThumb()
{
	SCROLLBARINFO info = {};
	// GetScrollBarInfo fails unless cbSize is set beforehand.
	info.cbSize = sizeof(info);
	RECT rect = {};
	OnUi([&] {
		::GetScrollBarInfo(Item(IDC_SCROLLBAR_INTENSITY), OBJID_CLIENT, &info);
		::GetClientRect(Item(IDC_SCROLLBAR_INTENSITY), &rect);
	});
	return { rect.right / 2, (info.xyThumbTop + info.xyThumbBottom) / 2 };
}

POINT BarDownArrow()
{
	RECT rect = {};
	OnUi([&] { ::GetClientRect(Item(IDC_SCROLLBAR_INTENSITY), &rect); });
	return { rect.right / 2, rect.bottom - 3 };
}

POINT BarTrackBelowThumb()
{
	POINT pt = BarDownArrow();
	// Steps up by one arrow's height and a pixel more. With a bar 200 high and an arrow of 17, y
	// goes from 197 to 179, above the arrow's top at 183. This is track only while the thumb lies
	// higher.
	pt.y -= ::GetSystemMetrics(SM_CYVSCROLL) + 1;
	return pt;
}

DeviceHandle OpenFreshCard(UCHAR byBoardType, const std::function<void()>& setUp)
{
	OnUi([=] {
		CH367Sim_Reset();
		CH367Sim_AddCard(SLOT, 0x31, byBoardType);
	});
	// The card exists by now but is not yet open. setUp runs on the calling thread, so it has to
	// use OnUi itself for the simulator.
	if (setUp)
		setUp();
	Click(IDC_BTN_OPEN);
	DeviceHandle hDevice = 0;
	// The records are not cleared here, so the loop runs to the end and keeps the result of the
	// latest open.
	for (const LibraryCall& call : Calls())
		if (call.strName == "QX_QVR_DeviceOpen")
			hDevice = call.nResult;
	EXPECT_NE(0, hDevice) << "the card did not open: " << testing::PrintToString(Calls());
	return hDevice;
}
