// ScenarioSupport.h - what the scenarios of the main dialog share: the names of
// the program and of the card's registers as the scenarios state them, the
// framework's prompts and the dialog's own boxes as a person reads them, the
// calls of the refresh, and the simulated card in slot SLOT, set up and read on
// the user-interface thread (the simulator is not synchronised); once the dialog
// is gone, the readers read it directly.
#pragma once

#include <windows.h>

#include <QVRDeviceApi.h>

#include <functional>
#include <string>
#include <vector>

#include "DialogAgent.h"
#include "SimLog.h"

const wchar_t APP_NAME[] = L"QVRDeviceSample";
const ULONG SLOT = 0; // the one card of the scenarios
const int LINES = 16; // digital inputs, digital outputs
const int BRIGHTNESS_MAX = 255; // the bar's range is 0 to 255, upside down

// The card's registers.
const ULONG REG_STROBE_SWITCH = 1; // bit n: channel n's strobe switch
const ULONG REG_CH_MODE = 2;       // bit n: channel n's first mode bit
const ULONG REG_CH_ONOFF = 17;     // bit n: channel n on
const ULONG REG_DI_FILTER = 65;    // input filter
const ULONG REG_DI_LO = 66;        // inputs 0 to 7
const ULONG REG_DI_HI = 67;        // inputs 8 to 15
const ULONG REG_DO_LO = 68;        // outputs 0 to 7, as the card reads them back
const ULONG REG_DO_HI = 69;        // outputs 8 to 15
inline ULONG RegIntensity(int ch) { return 4 + 16 * ULONG(ch); }
inline ULONG RegDelayLo(int ch) { return 6 + 16 * ULONG(ch); }
inline ULONG RegDelayHi(int ch) { return 7 + 16 * ULONG(ch); }
inline ULONG RegDurationLo(int ch) { return 8 + 16 * ULONG(ch); }
inline ULONG RegDurationHi(int ch) { return 9 + 16 * ULONG(ch); }

// The framework's prompts of the data exchange (string resources of the program).
const UINT IDS_PARSE_INT = 0xF110;       // no integer
const UINT IDS_PARSE_INT_RANGE = 0xF112; // outside %1 to %2

// What the refresh calls on every tick while a card is connected.
inline const std::vector<std::string> REFRESH_CALLS = { "QX_QVR_DI_ReadLine_dW", "QX_QVR_DO_ReadBackLine_dW" };

// A string of the program's string table.
std::wstring ProgramString(UINT nID);

// The framework's prompts for the filter field (0 to 255) as a person reads them.
enum class Prompt { None, NotAnInteger, OutOfRange };
std::wstring PromptText(Prompt prompt);
// The prompt as the framework shows it: the program's name, the exclamation icon,
// one OK button, owned by the dialog.
void ExpectPrompt(Prompt prompt, const AgentBox& box);

// A box of the dialog's own: owned by it, the program's name, one OK button, no icon.
void ExpectDialogBox(const std::wstring& strText, const AgentBox& box);
// The dialog's box for a setting that the card refused or that failed.
const wchar_t SET_FAILED[] = L"设置失败！";

// After a refused entry: the focus is on edit nEditID, which still holds
// strText, all of it selected.
void ExpectRefusedField(int nEditID, const std::wstring& strText);

// Sets an edit's text as the program itself does (WM_SETTEXT), not as typed
// characters: the edit's modification flag stays clear.
void SetFieldText(int nEditID, const std::wstring& strText);
// The boxes shown since the first nFrom, and their texts.
std::vector<AgentBox> BoxesFrom(size_t nFrom);
std::vector<std::wstring> TextsOf(const std::vector<AgentBox>& boxes);

// The library calls but the refresh's, with the values stored through pointers.
std::vector<LibraryCall> HandlerCalls();
// Empties the records of library calls and the simulator's log.
void ClearRecords();

// The simulated card in SLOT.
UCHAR CardRegister(ULONG nReg);
void FailReads(ULONG nReg, bool bFail);
void FailWrites(ULONG nReg, bool bFail);
void SetCardLines(LineWord dwInputs, LineWord dwOutputs);
// The bridge calls in the simulator's log but the reads of its registers.
std::vector<CH367SimCall> BridgeCallsButReads();
// Points of the brightness bar, in its client coordinates, where a person presses
// the mouse: its thumb, its down arrow, and its track below the thumb, just above
// the arrow.
POINT BarThumb();
POINT BarDownArrow();
POINT BarTrackBelowThumb();

// A new card of board type byBoardType in SLOT, set up by setUp (run on this
// thread), opened with "打开"; its handle.
DeviceHandle OpenFreshCard(UCHAR byBoardType, const std::function<void()>& setUp = nullptr);
