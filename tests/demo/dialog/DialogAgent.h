// DialogAgent.h - drives the real QVRDeviceSample.exe from inside its own process.
//
// How it gets in. The test build makes a variant of the bridge stand-in
// CH367DLL64.dll that forwards the six bridge functions to CH367Sim.dll as the
// stand-in does and also carries this agent and the scenarios (GoogleTest tests).
// It lies in build/dialog/ beside byte-identical copies of QVRDeviceSample.exe,
// QVRDevice_x64D.dll and CH367Sim.dll. When the program starts with the
// environment variable QVR_AGENT_REPORT (a file) set, the agent hooks the
// program's user-interface thread, waits until the main dialog is shown and idle,
// runs the scenarios named by QVR_AGENT_ARGS (GoogleTest arguments, e.g.
// "--gtest_filter=Frame.AfterStart") on a thread of its own, writes their output
// and a last line "QVR_AGENT_RESULT <code> <tests run>" into the report file, and
// ends the program if the scenario did not (boxes dismissed, windows cancelled,
// IDCANCEL to the dialog). The launcher (dialog_launcher.cpp) runs each scenario
// in a fresh process. Without QVR_AGENT_REPORT the variant is an inert stand-in.
//
// Writing a scenario: a TEST, TEST_F or TEST_P in a source of the variant (add
// it to qvr_dialog_agent in CMakeLists.txt); the launcher finds it by itself. A
// scenario runs alone in its process, so it starts from the program as it starts
// (the simulator untouched: card 0 with walking inputs). Control numbers are
// those of demo/resource.h. For example:
//
//     OnUi([] { CH367Sim_Reset(); CH367Sim_AddCard(0, 0x31, 1); });
//     Click(IDC_BTN_OPEN);
//     OnUi([] { CH367Sim_SetInputs(0, 0x0005); });
//     WaitTicks(2);
//     EXPECT_EQ(Lamp::Green, LampOf(IDC_LAMP_DI0));
//
// - Windows: Dialog(), Item(nID), DialogGone(), OpenWindows() (visible top-level
//   windows of the program other than the main dialog), Program(), ProgramName().
// - OnUi(fn) runs fn on the user-interface thread and waits for it. Everything
//   that touches the simulator (CH367Sim_* control calls, SimLog.h) or the
//   program's windows directly goes through it: the simulator is not
//   synchronised. It fails (FALSE, with a test failure) once the dialog is gone.
// - Input, as a person's clicks and keys produce it. Each call posts its
//   messages, then settles: it returns once the program waits for input again,
//   in the main dialog with no box open, or in a window that stays open (a box
//   while HoldBoxes(true), the About box), or once the dialog is gone.
//     Click(nID)              BM_CLICK to the control
//     ClickInto(nID)          a click into an edit: the focus goes there
//     Type(nID, L"text")      click into the edit, select its whole text, type
//                             the characters (an empty text deletes it)
//     TypeIntoCombo(nID, L"text")  the same in the edit field of a drop-down combo box
//     Key(vk), AltKey(vk)     down and up, to the window that has the focus when
//                             the key arrives; AltKey with Alt held (Alt+F4)
//     Select(nComboID, i)     the list's selection, then CBN_SELCHANGE
//     Scroll(nBarID, code, pos)  WM_VSCROLL to the dialog from the bar
//     Drag(nID, pt, path)     the left button pressed at pt (the control's client
//                             coordinates), the mouse moved along path, released
//                             at its last point (at pt: a click)
//     SysCommand(nCmd)        WM_SYSCOMMAND, as a system-menu entry sends it
//     CloseFromCaption()      WM_CLOSE, where the caption's close button ends
//   Inputs made while an InputBatch lives (not nested) reach the queue together
//   when it ends, so that no timer tick comes between them.
// - Real mouse input, where a press, a hold or a drag matters: through the
//   system's input queue (SendInput), as a person's mouse makes it, the pointer
//   moved to pt of control nID (its client coordinates) and the left button
//   pressed there, moved with, or let go. The button stays down from MouseDown to
//   MouseUp, so that the time between them is a hold (a control's own tracking
//   of the mouse, its auto-repeat, runs meanwhile). Each returns once the
//   program has taken the input (input that no window takes, such as a release
//   over a window that a box disables, is waited for a moment) and settles.
//     MouseDown(nID, pt), MouseMove(nID, pt), MouseUp(nID, pt)
//   Hold(ms) lets the time of a hold pass while the program runs.
// - Waiting, each failing the test on its timeout instead of hanging: WaitIdle()
//   (idle in the main dialog's own loop, no modal window open), Sync()
//   (everything posted before it handled, in whatever loop), WaitTicks(n) (n
//   more ticks of the dialog's timer 1 handled), WaitDialogGone().
// - Readers, each one snapshot on the user-interface thread: Text(nID),
//   Check(nID), CurSel(nID), Items(nComboID) (wide texts), ScrollPos(nID),
//   ScrollRange(nID), Selection(nEditID), Focus(), FocusId(), IsEnabled(hWnd),
//   LampOf(nID) and LampsOf(nFirstID, n): Lamp::Green, Red or Other, from the
//   pixels of the icon that the static shows.
// - Boxes: every message box is recorded once it has initialised (Boxes():
//   caption, text, icon, buttons, owner, whether the main dialog was visible and
//   enabled then) and dismissed with OK or its only button, unless
//   HoldBoxes(true): then WaitBox() waits for the next one and DismissBox()
//   closes the open one. Other windows (the About box) are recorded as they
//   activate (Windows(), WaitWindow()) and stay open.
// - Library calls: the program's 18 imports from QVRDevice_x64D.dll are recorded
//   with their arguments, the values stored through their pointer arguments and
//   their results: Calls(), CallsExcept(names), ClearCalls(), and LibCall(name,
//   args) to state an expected call (== compares name and arguments). AsStored
//   gives a call with its pointer argument as the value stored through it, so
//   that a reading compares as LibCall("QX_QVR_Light_Get_Intensity", { 1, 1000,
//   0, 77 }). SimLog.h gives what reached the card.
// - Other imports of the program: IconsDrawn() (its DrawIcon calls),
//   ReportClientSize(cx, cy) (its GetClientRect of the dialog reports that size
//   until ReportRealClientSize()); Watch(msg) and Watched(): the messages of that
//   kind that reach the dialog, sent or posted.
// - Order: every record (call, box, window, drawing, watched message) carries a
//   sequence number nSeq from one counter; a call's is taken as it begins.
// - The end of the dialog: once its window has been destroyed, the
//   user-interface thread is held until the scenario ends, so that the scenario
//   can look at what the destruction did (calls, boxes, the simulator's log).
//   OnUi and the readers are then refused; the simulator may be read directly,
//   since nothing else runs.
#pragma once

#include <windows.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "MessageBoxCatcher.h"

/////////////////////////////////////////////////////////////////////////////
// Windows

HWND Dialog();          // the main dialog (its former handle once it is gone)
HWND Item(int nID);     // a control of the main dialog
bool DialogGone();      // its window has been destroyed
HMODULE Program();      // the program's module
std::wstring ProgramName(); // its file name without extension

// Visible top-level windows of the user-interface thread other than the main dialog.
std::vector<HWND> OpenWindows();

/////////////////////////////////////////////////////////////////////////////
// The user-interface thread

// Runs fn on the user-interface thread and waits for it; FALSE (and a test
// failure) when the dialog is gone or fn does not come back in time.
bool OnUi(const std::function<void()>& fn);

/////////////////////////////////////////////////////////////////////////////
// Input

void Click(int nID);
void ClickInto(int nID);
void Type(int nID, const std::wstring& strText);
void TypeIntoCombo(int nComboID, const std::wstring& strText);
void Key(UINT nVirtKey);
void AltKey(UINT nVirtKey);
void Select(int nComboID, int nIndex);
void Scroll(int nBarID, UINT nCode, UINT nPos);
void Drag(int nID, POINT pt, const std::vector<POINT>& path = {});
void SysCommand(UINT nCmd);
void CloseFromCaption();

void MouseDown(int nID, POINT pt);
void MouseMove(int nID, POINT pt);
void MouseUp(int nID, POINT pt);
void Hold(DWORD dwMilliseconds);

// While one lives, inputs are collected; they are posted together, from the
// user-interface thread itself, when it ends, and the program then settles.
class InputBatch
{
public:
	InputBatch();
	~InputBatch();
	InputBatch(const InputBatch&) = delete;
	InputBatch& operator=(const InputBatch&) = delete;
};

/////////////////////////////////////////////////////////////////////////////
// Waiting (each returns FALSE, with a test failure, on its timeout)

bool WaitIdle(DWORD dwTimeout = 5000);
bool Sync(DWORD dwTimeout = 5000);
bool WaitTicks(int nTicks);
bool WaitDialogGone(DWORD dwTimeout = 5000);

/////////////////////////////////////////////////////////////////////////////
// Readers

enum class Lamp { Green, Red, Other };
void PrintTo(Lamp lamp, std::ostream* os);

std::wstring Text(int nID);
int Check(int nID);
int CurSel(int nID);
std::vector<std::wstring> Items(int nComboID);
int ScrollPos(int nID);
std::pair<int, int> ScrollRange(int nID);
std::pair<int, int> Selection(int nEditID); // EM_GETSEL: start, end
HWND Focus();                               // the user-interface thread's focus window
int FocusId();                              // the number of the dialog's control that holds it; 0: none
bool IsEnabled(HWND hWnd);
Lamp LampOf(int nID);
std::vector<Lamp> LampsOf(int nFirstID, int nCount);

/////////////////////////////////////////////////////////////////////////////
// Boxes and other windows

struct AgentBox : CaughtBox
{
	HWND hWnd = NULL;
	HWND hOwner = NULL;
	bool bDialogVisible = false; // the main dialog, as the box activated
	bool bDialogEnabled = false;
	unsigned long nSeq = 0;
};
void PrintTo(const AgentBox& box, std::ostream* os);

std::vector<AgentBox> Boxes();
void HoldBoxes(bool bHold);
// The next box after those already waited for.
bool WaitBox(AgentBox* pBox = NULL, DWORD dwTimeout = 5000);
// Presses OK (or the only button) of the open box and waits until it has closed.
bool DismissBox();

struct AgentWindow
{
	HWND hWnd = NULL;
	std::wstring strClass;
	std::wstring strCaption;
	HWND hOwner = NULL;
	bool bDialogEnabled = false; // the main dialog, as the window activated
	unsigned long nSeq = 0;
};

std::vector<AgentWindow> Windows();
bool WaitWindow(AgentWindow* pWindow = NULL, DWORD dwTimeout = 5000);

/////////////////////////////////////////////////////////////////////////////
// Library calls

struct LibraryCall
{
	std::string strName;          // e.g. "QX_QVR_DeviceClose"
	std::vector<long long> args;  // pointer arguments as their addresses
	std::vector<long long> outs;  // for each pointer argument, the value stored there after the call
	long long nResult = 0;
	unsigned long nSeq = 0;
	bool bReturned = false;       // Calls() gives only calls that have returned
};
// Compares the name and the arguments.
bool operator==(const LibraryCall& a, const LibraryCall& b);
void PrintTo(const LibraryCall& call, std::ostream* os);

// An expected call: a name and its arguments.
LibraryCall LibCall(const char* pszName, std::vector<long long> args);


// The calls that have returned, in the order they began.
std::vector<LibraryCall> Calls();
// The calls without those named.
std::vector<LibraryCall> CallsExcept(const std::vector<std::string>& names);
void ClearCalls();

// The call with its pointer argument replaced by the value stored through it
// (in each of the 18 imports the pointer argument, where there is one, is the last).
LibraryCall AsStored(LibraryCall call);
std::vector<LibraryCall> AsStored(std::vector<LibraryCall> calls);

/////////////////////////////////////////////////////////////////////////////
// Other imports and messages

struct IconDrawing
{
	HDC hDC;
	int x, y;
	HICON hIcon;
	unsigned long nSeq;
};
std::vector<IconDrawing> IconsDrawn();

void ReportClientSize(int cx, int cy);
void ReportRealClientSize();

struct WatchedMessage
{
	UINT nMsg;
	WPARAM wParam;
	LPARAM lParam;
	unsigned long nSeq;
};
void Watch(UINT nMsg);
std::vector<WatchedMessage> Watched();

/////////////////////////////////////////////////////////////////////////////
// Measuring the program's own speed

// Under Wine, a window hook that another thread set costs every message of the
// hooked thread a round trip to that thread, which would be timed with the
// program. A measurement lifts the agent's hooks meanwhile: no box is recorded,
// no tick counted, and OnUi, the inputs and the waits are unavailable until
// RestoreHooks.
void LiftHooks();
bool RestoreHooks();

/////////////////////////////////////////////////////////////////////////////
// The program's environment: a variable's value, empty when it is not set.

std::wstring Environment(const wchar_t* pszName);

/////////////////////////////////////////////////////////////////////////////
// Text helpers for messages

std::string Utf8(const std::wstring& str);
