// DialogAgent.cpp - the agent inside the program: its start from the bridge
// stand-in's DllMain, the hooks on the user-interface thread, the recorders of
// the program's imports, input, readers and the end of the program.
#include "DialogAgent.h"

#include <QVRDeviceApi.h>

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdint.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <sstream>
#include <type_traits>

#include "MouseInput.h"
#include "PeImage.h"

namespace {

const char LIBRARY_NAME[] = "QVRDevice_x64D.dll";
const char USER32_NAME[] = "user32.dll";
const wchar_t DIALOG_CLASS[] = L"#32770";
const wchar_t DIALOG_CAPTION[] = L"QVRDeviceSample";
const UINT_PTR TIMER_REFRESH = 1;   // the dialog's lamp refresh
const DWORD UI_CALL_TIMEOUT = 10000; // one OnUi call
const DWORD START_TIMEOUT = 15000;   // until the main dialog is shown
const DWORD END_TIMEOUT = 10000;     // until the program has closed its dialog at the end
const DWORD HOLD_TIMEOUT = 120000;   // the longest that the end of the dialog is held

/////////////////////////////////////////////////////////////////////////////
// The agent's state. The hooks write it on the user-interface thread, the
// scenarios read it on the agent thread; g_lock guards the records.

DWORD g_dwUiThread;
std::atomic<HWND> g_hDialog(NULL);
std::wstring g_strReport;

UINT g_nMsgSync;  // posted: answered when the user-interface thread takes it from its queue
UINT g_nMsgRun;   // sent: runs a function on the user-interface thread
UINT g_nMsgInput; // posted: becomes a key or character message to the focus window

HHOOK g_hCbtHook, g_hGetMsgHook, g_hCallWndHook, g_hCallWndRetHook;

std::mutex g_lock;
std::atomic<unsigned long> g_nSeq(0);
std::vector<LibraryCall> g_calls;
std::vector<AgentBox> g_boxes;
std::vector<AgentWindow> g_windows;
std::vector<IconDrawing> g_drawings;
std::vector<WatchedMessage> g_watched;
std::set<UINT> g_watchedKinds;
std::set<HWND> g_recorded; // boxes and windows recorded and not yet destroyed
size_t g_nBoxesWaited = 0;
size_t g_nWindowsWaited = 0;

std::atomic<bool> g_bHoldBoxes(false);
std::atomic<bool> g_bGone(false);     // the dialog's window has been destroyed
std::atomic<bool> g_bHeld(false);     // the user-interface thread is held at that point
std::atomic<bool> g_bFinished(false); // the scenarios have ended: nothing more is held
std::atomic<long> g_nTicks(0);
std::atomic<long> g_nMouseInputs(0); // mouse button and move messages that the thread has taken
HANDLE g_hGoneEvent;
HANDLE g_hReleaseEvent;

// The answer to a sync message.
HANDLE g_hSyncEvent;
std::atomic<unsigned long> g_nSyncRequest(0);
struct SyncReply
{
	unsigned long nId = 0;
	bool bDialogEnabled = false;
	bool bStaysOpen = false; // a window that the agent leaves open is there (held box, About box)
};
SyncReply g_syncReply;

// Fakes of the program's other imports.
std::atomic<bool> g_bFakeClientSize(false);
std::atomic<int> g_cxClient(0), g_cyClient(0);

// Inputs collected by an InputBatch.
struct Post
{
	HWND hWnd; // NULL: the window that has the focus when it arrives
	UINT nMsg;
	WPARAM wParam;
	LPARAM lParam;
};
std::vector<Post>* g_pBatch = NULL;

unsigned long NextSeq()
{
	return ++g_nSeq;
}

std::wstring ClassOf(HWND hWnd)
{
	wchar_t szClass[64] = L"";
	::GetClassNameW(hWnd, szClass, 64);
	return szClass;
}

// The window's text as the system holds it, without a message to the window.
std::wstring InternalText(HWND hWnd)
{
	wchar_t szText[512] = L"";
	::InternalGetWindowText(hWnd, szText, 512);
	return szText;
}

/////////////////////////////////////////////////////////////////////////////
// Library calls

size_t BeginCall(const char* pszName, std::vector<long long> args)
{
	LibraryCall call;
	call.strName = pszName;
	call.args = std::move(args);
	call.nSeq = NextSeq();
	std::lock_guard<std::mutex> lock(g_lock);
	g_calls.push_back(call);
	return call.nSeq;
}

void EndCall(unsigned long nSeq, long long nResult, std::vector<long long> outs)
{
	std::lock_guard<std::mutex> lock(g_lock);
	for (auto it = g_calls.rbegin(); it != g_calls.rend(); ++it)
	{
		if (it->nSeq == nSeq)
		{
			it->nResult = nResult;
			it->outs = std::move(outs);
			it->bReturned = true;
			break;
		}
	}
}

template<typename T>
long long AsInteger(T value)
{
	if constexpr (std::is_pointer_v<T>)
		return static_cast<long long>(reinterpret_cast<uintptr_t>(value));
	else
		return static_cast<long long>(value);
}

template<typename T>
void AddStored(std::vector<long long>& outs, T value)
{
	if constexpr (std::is_pointer_v<T>)
		outs.push_back(value != NULL ? static_cast<long long>(*value) : 0);
}

// Stands in the program's import table for one function of the library: records
// the call and passes it on.
template<typename Tag, typename F>
struct Recorder;

template<typename Tag, typename R, typename... A>
struct Recorder<Tag, R(A...)>
{
	typedef R (QX_QVR_CALL *PFN)(A...);
	static inline PFN s_pfnNext = NULL;

	static R QX_QVR_CALL Call(A... args)
	{
		const unsigned long nSeq = BeginCall(Tag::pszName, { AsInteger(args)... });
		const R result = s_pfnNext(args...);
		std::vector<long long> outs;
		(AddStored(outs, args), ...);
		EndCall(nSeq, AsInteger(result), std::move(outs));
		return result;
	}

	static bool Install()
	{
		s_pfnNext = reinterpret_cast<PFN>(RedirectImport(Program(), LIBRARY_NAME, Tag::pszName, reinterpret_cast<void*>(&Call)));
		return s_pfnNext != NULL;
	}
};

#define QVR_RECORDER(name) \
	struct Tag_##name { static constexpr const char* pszName = #name; }; \
	typedef Recorder<Tag_##name, decltype(name)> Recorder_##name;

QVR_RECORDER(QX_QVR_DeviceOpen)
QVR_RECORDER(QX_QVR_DeviceClose)
QVR_RECORDER(QX_QVR_Module_ConnectSts)
QVR_RECORDER(QX_QVR_Light_Set_Intensity)
QVR_RECORDER(QX_QVR_Light_Get_Intensity)
QVR_RECORDER(QX_QVR_Light_SetChStsOnOff)
QVR_RECORDER(QX_QVR_Light_SetCHMode)
QVR_RECORDER(QX_QVR_Light_GetCHMode)
QVR_RECORDER(QX_QVR_Light_Set_TriggerDelay)
QVR_RECORDER(QX_QVR_Light_Get_TriggerDelay)
QVR_RECORDER(QX_QVR_Light_Set_StrobeDuration)
QVR_RECORDER(QX_QVR_Light_Get_StrobeDuration)
QVR_RECORDER(QX_QVR_Light_Set_AllChStsOnOff)
QVR_RECORDER(QX_QVR_DI_ReadLine_dW)
QVR_RECORDER(QX_QVR_DI_SetFilter)
QVR_RECORDER(QX_QVR_DI_GetFilter)
QVR_RECORDER(QX_QVR_DO_WriteLine_dW)
QVR_RECORDER(QX_QVR_DO_ReadBackLine_dW)

struct ImportRecorder
{
	const char* pszName;
	bool (*pfnInstall)();
};

#define QVR_IMPORT(name) { #name, &Recorder_##name::Install }

const ImportRecorder IMPORT_RECORDERS[] =
{
	QVR_IMPORT(QX_QVR_DeviceOpen),
	QVR_IMPORT(QX_QVR_DeviceClose),
	QVR_IMPORT(QX_QVR_Module_ConnectSts),
	QVR_IMPORT(QX_QVR_Light_Set_Intensity),
	QVR_IMPORT(QX_QVR_Light_Get_Intensity),
	QVR_IMPORT(QX_QVR_Light_SetChStsOnOff),
	QVR_IMPORT(QX_QVR_Light_SetCHMode),
	QVR_IMPORT(QX_QVR_Light_GetCHMode),
	QVR_IMPORT(QX_QVR_Light_Set_TriggerDelay),
	QVR_IMPORT(QX_QVR_Light_Get_TriggerDelay),
	QVR_IMPORT(QX_QVR_Light_Set_StrobeDuration),
	QVR_IMPORT(QX_QVR_Light_Get_StrobeDuration),
	QVR_IMPORT(QX_QVR_Light_Set_AllChStsOnOff),
	QVR_IMPORT(QX_QVR_DI_ReadLine_dW),
	QVR_IMPORT(QX_QVR_DI_SetFilter),
	QVR_IMPORT(QX_QVR_DI_GetFilter),
	QVR_IMPORT(QX_QVR_DO_WriteLine_dW),
	QVR_IMPORT(QX_QVR_DO_ReadBackLine_dW),
};

/////////////////////////////////////////////////////////////////////////////
// The program's other imports

typedef BOOL (WINAPI *PFN_DRAWICON)(HDC, int, int, HICON);
typedef BOOL (WINAPI *PFN_GETCLIENTRECT)(HWND, LPRECT);
PFN_DRAWICON g_pfnDrawIcon = NULL;
PFN_GETCLIENTRECT g_pfnGetClientRect = NULL;

BOOL WINAPI DrawIconRecorder(HDC hDC, int x, int y, HICON hIcon)
{
	{
		std::lock_guard<std::mutex> lock(g_lock);
		g_drawings.push_back({ hDC, x, y, hIcon, NextSeq() });
	}
	return g_pfnDrawIcon(hDC, x, y, hIcon);
}

BOOL WINAPI GetClientRectFake(HWND hWnd, LPRECT lpRect)
{
	if (hWnd == g_hDialog && g_bFakeClientSize && lpRect != NULL)
	{
		::SetRect(lpRect, 0, 0, g_cxClient, g_cyClient);
		return TRUE;
	}
	return g_pfnGetClientRect(hWnd, lpRect);
}

/////////////////////////////////////////////////////////////////////////////
// Boxes and windows, recorded on the user-interface thread

// A message box of the system: besides the text control that IsMessageBox
// looks for (which any dialog's unnumbered labels also match, the About box's
// among them), Wine's boxes carry their icon control, hidden when unused.
bool IsSystemMessageBox(HWND hWnd)
{
	const int ID_BOX_ICON = 1088;
	return IsMessageBox(hWnd) && ::GetDlgItem(hWnd, ID_BOX_ICON) != NULL;
}

bool IsRecorded(HWND hWnd)
{
	std::lock_guard<std::mutex> lock(g_lock);
	return g_recorded.count(hWnd) != 0;
}

void PressDismiss(const AgentBox& box)
{
	::PostMessageW(box.hWnd, WM_COMMAND, MAKEWPARAM(DismissButton(box), BN_CLICKED), 0);
}

void RecordBox(HWND hBox, bool bActivated)
{
	if (IsRecorded(hBox))
		return;
	AgentBox box;
	static_cast<CaughtBox&>(box) = ReadMessageBox(hBox, bActivated);
	box.hWnd = hBox;
	box.hOwner = ::GetWindow(hBox, GW_OWNER);
	box.bDialogVisible = ::IsWindowVisible(g_hDialog) != FALSE;
	box.bDialogEnabled = ::IsWindowEnabled(g_hDialog) != FALSE;
	box.nSeq = NextSeq();
	{
		std::lock_guard<std::mutex> lock(g_lock);
		g_recorded.insert(hBox);
		g_boxes.push_back(box);
	}
	if (!g_bHoldBoxes)
		PressDismiss(box);
}

void RecordWindow(HWND hWnd)
{
	if (IsRecorded(hWnd))
		return;
	AgentWindow window;
	window.hWnd = hWnd;
	window.strClass = ClassOf(hWnd);
	window.strCaption = InternalText(hWnd);
	window.hOwner = ::GetWindow(hWnd, GW_OWNER);
	window.bDialogEnabled = ::IsWindowEnabled(g_hDialog) != FALSE;
	window.nSeq = NextSeq();
	std::lock_guard<std::mutex> lock(g_lock);
	g_recorded.insert(hWnd);
	g_windows.push_back(window);
}

// A box that never became active is caught when the thread next takes a message.
BOOL CALLBACK CatchUnseenBox(HWND hWnd, LPARAM)
{
	if (hWnd != g_hDialog && IsSystemMessageBox(hWnd) && ::IsWindowVisible(hWnd))
		RecordBox(hWnd, false);
	return TRUE;
}

// A recorded window that the agent leaves open is open: a held box or another window.
bool StaysOpenWindowIsOpen()
{
	std::lock_guard<std::mutex> lock(g_lock);
	for (const AgentBox& box : g_boxes)
	{
		if (g_bHoldBoxes && g_recorded.count(box.hWnd) && ::IsWindowVisible(box.hWnd))
			return true;
	}
	for (const AgentWindow& window : g_windows)
	{
		if (g_recorded.count(window.hWnd) && ::IsWindowVisible(window.hWnd))
			return true;
	}
	return false;
}

void RecordWatched(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
	if (hWnd != g_hDialog)
		return;
	std::lock_guard<std::mutex> lock(g_lock);
	if (g_watchedKinds.count(nMsg))
		g_watched.push_back({ nMsg, wParam, lParam, NextSeq() });
}

/////////////////////////////////////////////////////////////////////////////
// The hooks on the user-interface thread

LRESULT CALLBACK CbtProc(int nCode, WPARAM wParam, LPARAM lParam)
{
	if (nCode == HCBT_ACTIVATE)
	{
		// Boxes are read once they have initialised (see CallWndRetProc): a box
		// without an owner activates before its texts and buttons are set.
		HWND hWnd = reinterpret_cast<HWND>(wParam);
		if (hWnd != g_hDialog && g_hDialog != NULL && !IsSystemMessageBox(hWnd)
		    && (::GetWindowLongW(hWnd, GWL_STYLE) & WS_CHILD) == 0)
		{
			RecordWindow(hWnd);
		}
	}
	else if (nCode == HCBT_DESTROYWND)
	{
		std::lock_guard<std::mutex> lock(g_lock);
		g_recorded.erase(reinterpret_cast<HWND>(wParam));
	}
	return ::CallNextHookEx(NULL, nCode, wParam, lParam);
}

LRESULT CALLBACK GetMsgProc(int nCode, WPARAM wParam, LPARAM lParam)
{
	MSG* pMsg = reinterpret_cast<MSG*>(lParam);
	if (nCode == HC_ACTION && wParam == PM_REMOVE && g_hDialog != NULL)
	{
		if (pMsg->hwnd == g_hDialog && pMsg->message == g_nMsgInput)
		{
			// A key or character goes to the window that has the focus now.
			HWND hTarget = ::GetFocus();
			if (hTarget == NULL)
				hTarget = ::GetActiveWindow();
			if (hTarget == NULL)
				hTarget = g_hDialog;
			pMsg->hwnd = hTarget;
			pMsg->message = static_cast<UINT>(pMsg->wParam >> 32);
			pMsg->wParam = pMsg->wParam & 0xFFFFFFFF;
			if (pMsg->message == WM_CHAR && pMsg->wParam >= 0x80)
			{
				// A character beyond ASCII: the program's windows are ANSI windows, to
				// which the ANSI message loop would hand it as two bytes of code page
				// 936 in two messages, which an edit does not join. Sent as a wide
				// character, it reaches the window as the one character.
				::SendMessageW(hTarget, WM_CHAR, pMsg->wParam, pMsg->lParam);
				pMsg->message = WM_NULL;
			}
		}
		else if (pMsg->hwnd == g_hDialog && pMsg->message == g_nMsgSync)
		{
			::EnumThreadWindows(::GetCurrentThreadId(), CatchUnseenBox, 0);
			SyncReply reply;
			reply.nId = static_cast<unsigned long>(pMsg->wParam);
			reply.bDialogEnabled = ::IsWindowEnabled(g_hDialog) != FALSE;
			reply.bStaysOpen = StaysOpenWindowIsOpen();
			{
				std::lock_guard<std::mutex> lock(g_lock);
				g_syncReply = reply;
			}
			::SetEvent(g_hSyncEvent);
			pMsg->message = WM_NULL;
		}
		else if (pMsg->hwnd == g_hDialog && pMsg->message == WM_TIMER && pMsg->wParam == TIMER_REFRESH)
		{
			++g_nTicks;
		}
		else if (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_LBUTTONDOWN || pMsg->message == WM_LBUTTONUP)
		{
			++g_nMouseInputs;
		}
		if (pMsg->message != WM_NULL)
			RecordWatched(pMsg->hwnd, pMsg->message, pMsg->wParam, pMsg->lParam);
	}
	return ::CallNextHookEx(NULL, nCode, wParam, lParam);
}

// A function to run on the user-interface thread, as OnUi sends it.
struct UiCall
{
	const std::function<void()>* pfn;
	bool bDone;
	bool bRefused; // the thread is held: the dialog is gone
};

LRESULT CALLBACK CallWndProc(int nCode, WPARAM wParam, LPARAM lParam)
{
	const CWPSTRUCT* pMsg = reinterpret_cast<const CWPSTRUCT*>(lParam);
	if (nCode == HC_ACTION && g_hDialog != NULL && pMsg->hwnd == g_hDialog)
	{
		if (pMsg->message == g_nMsgRun)
		{
			UiCall* pCall = reinterpret_cast<UiCall*>(pMsg->lParam);
			if (g_bHeld)
			{
				pCall->bRefused = true;
			}
			else
			{
				try
				{
					(*pCall->pfn)();
				}
				catch (...)
				{
					ADD_FAILURE() << "an exception left the function run on the user-interface thread";
				}
				pCall->bDone = true;
			}
		}
		else
		{
			RecordWatched(pMsg->hwnd, pMsg->message, pMsg->wParam, pMsg->lParam);
		}
	}
	return ::CallNextHookEx(NULL, nCode, wParam, lParam);
}

// Once the dialog's window is destroyed, the thread waits here until the
// scenario has looked at what the destruction did; it still takes sent
// messages, so that a late OnUi is refused at once.
void HoldAfterDestruction()
{
	g_bHeld = true;
	::SetEvent(g_hGoneEvent);
	const DWORD dwStart = ::GetTickCount();
	while (!g_bFinished && ::GetTickCount() - dwStart < HOLD_TIMEOUT)
	{
		const DWORD dwWait = ::MsgWaitForMultipleObjects(1, &g_hReleaseEvent, FALSE, 100, QS_SENDMESSAGE);
		if (dwWait == WAIT_OBJECT_0)
			break;
		MSG msg;
		::PeekMessageW(&msg, NULL, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
	}
	g_bHeld = false;
}

LRESULT CALLBACK CallWndRetProc(int nCode, WPARAM wParam, LPARAM lParam)
{
	const CWPRETSTRUCT* pMsg = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
	if (nCode == HC_ACTION && g_hDialog != NULL && pMsg->message == WM_INITDIALOG && pMsg->hwnd != g_hDialog
	    && IsSystemMessageBox(pMsg->hwnd))
	{
		RecordBox(pMsg->hwnd, true);
	}
	else if (nCode == HC_ACTION && g_hDialog != NULL && pMsg->hwnd == g_hDialog && pMsg->message == WM_NCDESTROY && !g_bGone)
	{
		g_bGone = true;
		if (g_bFinished)
			::SetEvent(g_hGoneEvent);
		else
			HoldAfterDestruction();
	}
	return ::CallNextHookEx(NULL, nCode, wParam, lParam);
}

/////////////////////////////////////////////////////////////////////////////
// Synchronisation with the user-interface thread

// Posts a sync message and waits until the thread has taken it from its queue.
bool PostSync(SyncReply* pReply, DWORD dwTimeout)
{
	const unsigned long nId = ++g_nSyncRequest;
	if (!::PostMessageW(g_hDialog, g_nMsgSync, nId, 0))
		return false;
	const DWORD dwStart = ::GetTickCount();
	while (::GetTickCount() - dwStart < dwTimeout && !g_bGone)
	{
		::WaitForSingleObject(g_hSyncEvent, 20);
		std::lock_guard<std::mutex> lock(g_lock);
		if (g_syncReply.nId == nId)
		{
			*pReply = g_syncReply;
			return true;
		}
	}
	return false;
}

// Until the program waits for input in the main dialog, or in a window that
// stays open, or the dialog is gone.
bool Settle(DWORD dwTimeout = 5000)
{
	const DWORD dwStart = ::GetTickCount();
	while (::GetTickCount() - dwStart < dwTimeout)
	{
		if (g_bGone)
			return true;
		SyncReply reply;
		if (PostSync(&reply, 200) && (reply.bDialogEnabled || reply.bStaysOpen))
			return true;
		::Sleep(10);
	}
	ADD_FAILURE() << "the program did not come back to waiting for input within " << dwTimeout << " ms";
	return false;
}

void PostOnUi(const std::vector<Post>& posts)
{
	for (const Post& post : posts)
	{
		if (post.hWnd == NULL)
			::PostMessageW(g_hDialog, g_nMsgInput, (static_cast<WPARAM>(post.nMsg) << 32) | (post.wParam & 0xFFFFFFFF), post.lParam);
		else
			::PostMessageW(post.hWnd, post.nMsg, post.wParam, post.lParam);
	}
}

void Submit(const std::vector<Post>& posts)
{
	if (g_pBatch != NULL)
	{
		g_pBatch->insert(g_pBatch->end(), posts.begin(), posts.end());
		return;
	}
	if (OnUi([&] { PostOnUi(posts); }))
		Settle();
}

LPARAM KeyData(UINT nVirtKey, bool bUp, bool bAlt)
{
	LPARAM lParam = 1 | (static_cast<LPARAM>(::MapVirtualKeyW(nVirtKey, MAPVK_VK_TO_VSC)) << 16);
	if (bAlt)
		lParam |= 1 << 29;
	if (bUp)
		lParam |= 0xC0000000;
	return lParam;
}

/////////////////////////////////////////////////////////////////////////////
// The lamps

Lamp ReadLamp(HWND hStatic)
{
	const HICON hIcon = reinterpret_cast<HICON>(::SendMessageW(hStatic, STM_GETICON, 0, 0));
	ICONINFO info = {};
	if (hIcon == NULL || !::GetIconInfo(hIcon, &info))
		return Lamp::Other;
	BITMAP bm = {};
	::GetObjectW(info.hbmColor, sizeof(bm), &bm);
	const int cx = bm.bmWidth, cy = bm.bmHeight;
	std::vector<DWORD> color(size_t(cx) * cy), mask(size_t(cx) * cy, 0);
	HDC hDC = ::GetDC(NULL);
	for (int nPart = 0; nPart < 2; nPart++)
	{
		HBITMAP hbm = nPart == 0 ? info.hbmColor : info.hbmMask;
		if (hbm == NULL || cx <= 0 || cy <= 0)
			continue;
		BITMAPINFO bi = {};
		bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
		bi.bmiHeader.biWidth = cx;
		bi.bmiHeader.biHeight = -cy; // top row first
		bi.bmiHeader.biPlanes = 1;
		bi.bmiHeader.biBitCount = 32;
		bi.bmiHeader.biCompression = BI_RGB;
		::GetDIBits(hDC, hbm, 0, cy, (nPart == 0 ? color : mask).data(), &bi, DIB_RGB_COLORS);
	}
	::ReleaseDC(NULL, hDC);
	if (info.hbmColor != NULL)
		::DeleteObject(info.hbmColor);
	if (info.hbmMask != NULL)
		::DeleteObject(info.hbmMask);

	// The opaque pixels inside the circle of the lamp.
	int nInside = 0, nGreen = 0, nRed = 0;
	const int nRadius = std::min(cx, cy) / 2 - 3;
	for (int y = 0; y < cy; y++)
	{
		for (int x = 0; x < cx; x++)
		{
			const int dx = 2 * x + 1 - cx, dy = 2 * y + 1 - cy;
			if (dx * dx + dy * dy > 4 * nRadius * nRadius)
				continue;
			nInside++;
			const size_t i = size_t(y) * cx + x;
			if ((mask[i] & 0xFFFFFF) == 0xFFFFFF)
				continue; // transparent
			const int r = (color[i] >> 16) & 0xFF, g = (color[i] >> 8) & 0xFF, b = color[i] & 0xFF;
			if (g > r + 40 && g > b + 40)
				nGreen++;
			else if (r > g + 40 && r > b + 40)
				nRed++;
		}
	}
	if (nInside == 0)
		return Lamp::Other;
	if (2 * nGreen > nInside && 10 * nRed < nGreen)
		return Lamp::Green;
	if (2 * nRed > nInside && 10 * nGreen < nRed)
		return Lamp::Red;
	return Lamp::Other;
}

/////////////////////////////////////////////////////////////////////////////
// Start and end

BOOL CALLBACK FindMainDialog(HWND hWnd, LPARAM lParam)
{
	if (::IsWindowVisible(hWnd) && ClassOf(hWnd) == DIALOG_CLASS && InternalText(hWnd) == DIALOG_CAPTION
	    && (::GetWindowLongW(hWnd, GWL_STYLE) & WS_CHILD) == 0)
	{
		*reinterpret_cast<HWND*>(lParam) = hWnd;
		return FALSE;
	}
	return TRUE;
}

std::string EnvironmentA(const char* pszName)
{
	char szValue[4096] = "";
	const DWORD n = ::GetEnvironmentVariableA(pszName, szValue, sizeof(szValue));
	return n > 0 && n < sizeof(szValue) ? szValue : "";
}

bool InstallHooks()
{
	g_hCbtHook = ::SetWindowsHookExW(WH_CBT, CbtProc, NULL, g_dwUiThread);
	g_hGetMsgHook = ::SetWindowsHookExW(WH_GETMESSAGE, GetMsgProc, NULL, g_dwUiThread);
	g_hCallWndHook = ::SetWindowsHookExW(WH_CALLWNDPROC, CallWndProc, NULL, g_dwUiThread);
	g_hCallWndRetHook = ::SetWindowsHookExW(WH_CALLWNDPROCRET, CallWndRetProc, NULL, g_dwUiThread);
	return g_hCbtHook != NULL && g_hGetMsgHook != NULL && g_hCallWndHook != NULL && g_hCallWndRetHook != NULL;
}

void RemoveHooks()
{
	for (HHOOK* phHook : { &g_hCbtHook, &g_hGetMsgHook, &g_hCallWndHook, &g_hCallWndRetHook })
	{
		if (*phHook != NULL)
			::UnhookWindowsHookEx(*phHook);
		*phHook = NULL;
	}
}

std::string InstallRecorders()
{
	std::string strMissing;
	for (const ImportRecorder& recorder : IMPORT_RECORDERS)
	{
		if (!recorder.pfnInstall())
			strMissing += std::string(" ") + recorder.pszName;
	}
	g_pfnDrawIcon = reinterpret_cast<PFN_DRAWICON>(RedirectImport(Program(), USER32_NAME, "DrawIcon", reinterpret_cast<void*>(&DrawIconRecorder)));
	if (g_pfnDrawIcon == NULL)
		strMissing += " DrawIcon";
	g_pfnGetClientRect = reinterpret_cast<PFN_GETCLIENTRECT>(RedirectImport(Program(), USER32_NAME, "GetClientRect", reinterpret_cast<void*>(&GetClientRectFake)));
	if (g_pfnGetClientRect == NULL)
		strMissing += " GetClientRect";
	return strMissing;
}

// The program ends as a person would end it: boxes dismissed, other windows
// cancelled, then the dialog's IDCANCEL.
void EndProgram()
{
	g_bFinished = true;
	g_bHoldBoxes = false;
	if (g_bHeld)
	{
		::SetEvent(g_hReleaseEvent);
		return;
	}
	const DWORD dwStart = ::GetTickCount();
	while (!g_bGone && ::GetTickCount() - dwStart < END_TIMEOUT)
	{
		{
			std::lock_guard<std::mutex> lock(g_lock);
			for (const AgentBox& box : g_boxes)
				if (g_recorded.count(box.hWnd))
					PressDismiss(box);
			for (const AgentWindow& window : g_windows)
				if (g_recorded.count(window.hWnd))
					::PostMessageW(window.hWnd, WM_COMMAND, IDCANCEL, 0);
		}
		::PostMessageW(g_hDialog, WM_COMMAND, IDCANCEL, 0);
		::WaitForSingleObject(g_hGoneEvent, 500);
	}
	::SetEvent(g_hReleaseEvent);
}

// The program's main dialog, once it is shown; NULL after START_TIMEOUT.
HWND WaitMainDialog()
{
	const DWORD dwStart = ::GetTickCount();
	HWND hDialog = NULL;
	while (hDialog == NULL && ::GetTickCount() - dwStart < START_TIMEOUT)
	{
		::EnumThreadWindows(g_dwUiThread, FindMainDialog, reinterpret_cast<LPARAM>(&hDialog));
		if (hDialog == NULL)
			::Sleep(20);
	}
	return hDialog;
}

bool WaitStartIdle()
{
	const DWORD dwStart = ::GetTickCount();
	SyncReply reply;
	while (::GetTickCount() - dwStart < START_TIMEOUT)
	{
		if (PostSync(&reply, 200) && reply.bDialogEnabled)
			return true;
	}
	return false;
}

// GoogleTest with the arguments of QVR_AGENT_ARGS; its result and the number of tests run.
std::pair<int, int> RunScenarios()
{
	std::vector<std::string> args = { "QVRDeviceSample" };
	std::istringstream words(EnvironmentA("QVR_AGENT_ARGS"));
	for (std::string strWord; words >> strWord;)
		args.push_back(strWord);
	std::vector<char*> argv;
	for (std::string& strArg : args)
		argv.push_back(&strArg[0]);
	argv.push_back(NULL);
	int argc = static_cast<int>(args.size());
	testing::InitGoogleTest(&argc, argv.data());
	const int nResult = RUN_ALL_TESTS();
	return { nResult, testing::UnitTest::GetInstance()->test_to_run_count() };
}

DWORD WINAPI AgentMain(LPVOID)
{
	// Without its report the agent runs nothing, but still ends the program.
	const bool bReport = _wfreopen(g_strReport.c_str(), L"w", stdout) != NULL;
	if (bReport)
		setvbuf(stdout, NULL, _IONBF, 0);

	const bool bHooked = InstallHooks();
	const std::string strMissing = InstallRecorders();
	g_hDialog = WaitMainDialog();

	std::string strError;
	if (!bHooked)
		strError = "the hooks on the user-interface thread could not be installed";
	else if (!strMissing.empty())
		strError = "the program lacks the imports:" + strMissing;
	else if (g_hDialog == NULL)
		strError = "the main dialog did not appear";
	else if (!WaitStartIdle())
		strError = "the main dialog did not become idle";

	std::pair<int, int> result(-1, 0);
	if (bReport && strError.empty())
		result = RunScenarios();
	if (bReport)
	{
		if (!strError.empty())
			printf("QVR_AGENT_ERROR %s\n", strError.c_str());
		printf("QVR_AGENT_RESULT %d %d\n", result.first, result.second);
		fflush(stdout);
	}

	if (g_hDialog != NULL)
		EndProgram();
	return 0;
}

} // namespace

/////////////////////////////////////////////////////////////////////////////
// The stand-in's entry point: the agent starts only when a report is asked for.

BOOL WINAPI DllMain(HINSTANCE, DWORD dwReason, LPVOID)
{
	if (dwReason != DLL_PROCESS_ATTACH)
		return TRUE;
	g_strReport = Environment(L"QVR_AGENT_REPORT");
	if (g_strReport.empty())
		return TRUE;

	// The program loads this module at its start, on its main thread, which is
	// its user-interface thread.
	g_dwUiThread = ::GetCurrentThreadId();
	g_nMsgSync = ::RegisterWindowMessageW(L"QVRDialogAgentSync");
	g_nMsgRun = ::RegisterWindowMessageW(L"QVRDialogAgentRun");
	g_nMsgInput = ::RegisterWindowMessageW(L"QVRDialogAgentInput");
	g_hSyncEvent = ::CreateEventW(NULL, FALSE, FALSE, NULL);
	g_hGoneEvent = ::CreateEventW(NULL, TRUE, FALSE, NULL);
	g_hReleaseEvent = ::CreateEventW(NULL, TRUE, FALSE, NULL);
	HANDLE hThread = ::CreateThread(NULL, 0, AgentMain, NULL, 0, NULL);
	if (hThread != NULL)
		::CloseHandle(hThread);
	return TRUE;
}

/////////////////////////////////////////////////////////////////////////////
// Windows

HWND Dialog()
{
	return g_hDialog;
}

HWND Item(int nID)
{
	return ::GetDlgItem(g_hDialog, nID);
}

bool DialogGone()
{
	return g_bGone;
}

HMODULE Program()
{
	return ::GetModuleHandleW(NULL);
}

std::wstring ProgramName()
{
	wchar_t szPath[MAX_PATH] = L"";
	::GetModuleFileNameW(Program(), szPath, MAX_PATH);
	std::wstring strName(szPath);
	strName = strName.substr(strName.find_last_of(L"\\/") + 1);
	const size_t nDot = strName.find_last_of(L'.');
	return nDot == std::wstring::npos ? strName : strName.substr(0, nDot);
}

std::vector<HWND> OpenWindows()
{
	std::vector<HWND> windows;
	::EnumThreadWindows(g_dwUiThread, [](HWND hWnd, LPARAM lParam) -> BOOL {
		if (hWnd != g_hDialog && ::IsWindowVisible(hWnd))
			reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hWnd);
		return TRUE;
	}, reinterpret_cast<LPARAM>(&windows));
	return windows;
}

/////////////////////////////////////////////////////////////////////////////
// The user-interface thread

bool OnUi(const std::function<void()>& fn)
{
	if (g_bGone)
	{
		ADD_FAILURE() << "OnUi: the dialog is gone, the user-interface thread is held";
		return false;
	}
	UiCall call = { &fn, false, false };
	DWORD_PTR dwResult = 0;
	if (!::SendMessageTimeoutW(g_hDialog, g_nMsgRun, 0, reinterpret_cast<LPARAM>(&call), SMTO_NORMAL, UI_CALL_TIMEOUT, &dwResult))
	{
		ADD_FAILURE() << "OnUi: the user-interface thread did not take the call (error " << ::GetLastError() << ")";
		return false;
	}
	if (call.bRefused || !call.bDone)
	{
		ADD_FAILURE() << "OnUi: the dialog is gone, the user-interface thread is held";
		return false;
	}
	return true;
}

/////////////////////////////////////////////////////////////////////////////
// Input

void Click(int nID)
{
	Submit({ { Item(nID), BM_CLICK, 0, 0 } });
}

void ClickInto(int nID)
{
	HWND hItem = Item(nID);
	Submit({ { hItem, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2) },
	         { hItem, WM_LBUTTONUP, 0, MAKELPARAM(2, 2) } });
}

namespace {

// Clicks into the edit hEdit, selects its whole text and types the characters.
void TypeInto(HWND hEdit, const std::wstring& strText)
{
	std::vector<Post> posts = {
		{ hEdit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2) },
		{ hEdit, WM_LBUTTONUP, 0, MAKELPARAM(2, 2) },
		{ hEdit, EM_SETSEL, 0, -1 } };
	if (strText.empty())
		posts.push_back({ NULL, WM_CHAR, VK_BACK, KeyData(VK_BACK, false, false) });
	for (wchar_t ch : strText)
		posts.push_back({ NULL, WM_CHAR, static_cast<WPARAM>(ch), 1 });
	Submit(posts);
}

} // namespace

void Type(int nID, const std::wstring& strText)
{
	TypeInto(Item(nID), strText);
}

void TypeIntoCombo(int nComboID, const std::wstring& strText)
{
	// The edit field is the drop-down combo box's child; its list is a window of its own.
	TypeInto(::FindWindowExW(Item(nComboID), NULL, L"Edit", NULL), strText);
}

void Key(UINT nVirtKey)
{
	Submit({ { NULL, WM_KEYDOWN, nVirtKey, KeyData(nVirtKey, false, false) },
	         { NULL, WM_KEYUP, nVirtKey, KeyData(nVirtKey, true, false) } });
}

void AltKey(UINT nVirtKey)
{
	Submit({ { NULL, WM_SYSKEYDOWN, VK_MENU, KeyData(VK_MENU, false, true) },
	         { NULL, WM_SYSKEYDOWN, nVirtKey, KeyData(nVirtKey, false, true) },
	         { NULL, WM_SYSKEYUP, nVirtKey, KeyData(nVirtKey, true, true) },
	         { NULL, WM_KEYUP, VK_MENU, KeyData(VK_MENU, true, false) } });
}

void Select(int nComboID, int nIndex)
{
	HWND hCombo = Item(nComboID);
	Submit({ { hCombo, CB_SETCURSEL, static_cast<WPARAM>(nIndex), 0 },
	         { g_hDialog, WM_COMMAND, MAKEWPARAM(nComboID, CBN_SELCHANGE), reinterpret_cast<LPARAM>(hCombo) } });
}

void Scroll(int nBarID, UINT nCode, UINT nPos)
{
	Submit({ { g_hDialog, WM_VSCROLL, MAKEWPARAM(nCode, nPos), reinterpret_cast<LPARAM>(Item(nBarID)) } });
}

void Drag(int nID, POINT pt, const std::vector<POINT>& path)
{
	HWND hItem = Item(nID);
	std::vector<Post> posts = { { hItem, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y) } };
	for (const POINT& ptTo : path)
		posts.push_back({ hItem, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(ptTo.x, ptTo.y) });
	const POINT ptEnd = path.empty() ? pt : path.back();
	posts.push_back({ hItem, WM_LBUTTONUP, 0, MAKELPARAM(ptEnd.x, ptEnd.y) });
	Submit(posts);
}

void SysCommand(UINT nCmd)
{
	Submit({ { g_hDialog, WM_SYSCOMMAND, nCmd, 0 } });
}

void CloseFromCaption()
{
	Submit({ { g_hDialog, WM_CLOSE, 0, 0 } });
}

namespace {

// The pointer to pt of control nID and the left button as dwButton says (0: only
// moved), through the system's input queue; then until the program has taken it.
void SendMouse(int nID, POINT pt, DWORD dwButton)
{
	OnUi([&] { ::ClientToScreen(Item(nID), &pt); });
	const long nTaken = g_nMouseInputs;
	if (!SendMouseInput(pt, dwButton))
	{
		ADD_FAILURE() << "SendInput failed (error " << ::GetLastError() << ")";
		return;
	}
	const DWORD dwStart = ::GetTickCount();
	while (g_nMouseInputs == nTaken && ::GetTickCount() - dwStart < 1000 && !g_bGone)
		::Sleep(5);
	Settle();
}

} // namespace

void MouseDown(int nID, POINT pt)
{
	SendMouse(nID, pt, MOUSEEVENTF_LEFTDOWN);
}

void MouseMove(int nID, POINT pt)
{
	SendMouse(nID, pt, 0);
}

void MouseUp(int nID, POINT pt)
{
	SendMouse(nID, pt, MOUSEEVENTF_LEFTUP);
}

void Hold(DWORD dwMilliseconds)
{
	::Sleep(dwMilliseconds);
	Sync();
}

InputBatch::InputBatch()
{
	g_pBatch = new std::vector<Post>;
}

InputBatch::~InputBatch()
{
	std::vector<Post>* pPosts = g_pBatch;
	g_pBatch = NULL;
	Submit(*pPosts);
	delete pPosts;
}

/////////////////////////////////////////////////////////////////////////////
// Waiting

bool WaitIdle(DWORD dwTimeout)
{
	const DWORD dwStart = ::GetTickCount();
	while (::GetTickCount() - dwStart < dwTimeout)
	{
		if (g_bGone)
		{
			ADD_FAILURE() << "WaitIdle: the dialog is gone";
			return false;
		}
		SyncReply reply;
		if (PostSync(&reply, 200) && reply.bDialogEnabled)
			return true;
		::Sleep(10);
	}
	ADD_FAILURE() << "WaitIdle: the main dialog did not become idle within " << dwTimeout << " ms";
	return false;
}

bool Sync(DWORD dwTimeout)
{
	SyncReply reply;
	if (!PostSync(&reply, dwTimeout))
	{
		ADD_FAILURE() << "Sync: the user-interface thread did not take its messages within " << dwTimeout << " ms";
		return false;
	}
	return true;
}

bool WaitTicks(int nTicks)
{
	const long nTarget = g_nTicks + nTicks;
	const DWORD dwTimeout = 3000 + 100 * static_cast<DWORD>(nTicks);
	const DWORD dwStart = ::GetTickCount();
	while (g_nTicks < nTarget)
	{
		if (g_bGone || ::GetTickCount() - dwStart > dwTimeout)
		{
			ADD_FAILURE() << "WaitTicks: " << (nTarget - g_nTicks) << " of " << nTicks << " ticks did not come";
			return false;
		}
		::Sleep(5);
	}
	return Sync();
}

bool WaitDialogGone(DWORD dwTimeout)
{
	if (::WaitForSingleObject(g_hGoneEvent, dwTimeout) == WAIT_OBJECT_0)
		return true;
	ADD_FAILURE() << "WaitDialogGone: the dialog still exists after " << dwTimeout << " ms";
	return false;
}

/////////////////////////////////////////////////////////////////////////////
// Readers

void PrintTo(Lamp lamp, std::ostream* os)
{
	*os << (lamp == Lamp::Green ? "green" : lamp == Lamp::Red ? "red" : "other");
}

std::wstring Text(int nID)
{
	std::wstring strText;
	OnUi([&] {
		HWND hItem = Item(nID);
		const int nLength = ::GetWindowTextLengthW(hItem);
		std::vector<wchar_t> buffer(size_t(nLength) + 1);
		::GetWindowTextW(hItem, buffer.data(), nLength + 1);
		strText = buffer.data();
	});
	return strText;
}

int Check(int nID)
{
	int nCheck = -1;
	OnUi([&] { nCheck = static_cast<int>(::SendMessageW(Item(nID), BM_GETCHECK, 0, 0)); });
	return nCheck;
}

int CurSel(int nID)
{
	int nSel = -2;
	OnUi([&] { nSel = static_cast<int>(::SendMessageW(Item(nID), CB_GETCURSEL, 0, 0)); });
	return nSel;
}

std::vector<std::wstring> Items(int nComboID)
{
	std::vector<std::wstring> items;
	OnUi([&] {
		HWND hCombo = Item(nComboID);
		const int nCount = static_cast<int>(::SendMessageW(hCombo, CB_GETCOUNT, 0, 0));
		for (int i = 0; i < nCount; i++)
		{
			const int nLength = static_cast<int>(::SendMessageW(hCombo, CB_GETLBTEXTLEN, i, 0));
			std::vector<wchar_t> buffer(size_t(std::max(nLength, 0)) + 1);
			::SendMessageW(hCombo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(buffer.data()));
			items.push_back(buffer.data());
		}
	});
	return items;
}

int ScrollPos(int nID)
{
	int nPos = -1;
	OnUi([&] { nPos = ::GetScrollPos(Item(nID), SB_CTL); });
	return nPos;
}

std::pair<int, int> ScrollRange(int nID)
{
	std::pair<int, int> range(-1, -1);
	OnUi([&] { ::GetScrollRange(Item(nID), SB_CTL, &range.first, &range.second); });
	return range;
}

std::pair<int, int> Selection(int nEditID)
{
	DWORD dwStart = 0, dwEnd = 0;
	OnUi([&] { ::SendMessageW(Item(nEditID), EM_GETSEL, reinterpret_cast<WPARAM>(&dwStart), reinterpret_cast<LPARAM>(&dwEnd)); });
	return { static_cast<int>(dwStart), static_cast<int>(dwEnd) };
}

HWND Focus()
{
	GUITHREADINFO info = {};
	info.cbSize = sizeof(info);
	::GetGUIThreadInfo(g_dwUiThread, &info);
	return info.hwndFocus;
}

int FocusId()
{
	// The control of the dialog that holds the focus window (a combo box for its edit field).
	HWND hFocus = Focus();
	while (hFocus != NULL && ::GetParent(hFocus) != g_hDialog)
		hFocus = ::GetParent(hFocus);
	return hFocus != NULL ? ::GetDlgCtrlID(hFocus) : 0;
}

bool IsEnabled(HWND hWnd)
{
	return ::IsWindowEnabled(hWnd) != FALSE;
}

Lamp LampOf(int nID)
{
	Lamp lamp = Lamp::Other;
	OnUi([&] { lamp = ReadLamp(Item(nID)); });
	return lamp;
}

std::vector<Lamp> LampsOf(int nFirstID, int nCount)
{
	std::vector<Lamp> lamps;
	OnUi([&] {
		for (int i = 0; i < nCount; i++)
			lamps.push_back(ReadLamp(Item(nFirstID + i)));
	});
	return lamps;
}

/////////////////////////////////////////////////////////////////////////////
// Boxes and other windows

void PrintTo(const AgentBox& box, std::ostream* os)
{
	PrintTo(static_cast<const CaughtBox&>(box), os);
	*os << ", owner " << box.hOwner << (box.hOwner == g_hDialog ? " (the dialog)" : "") << ", dialog "
	    << (box.bDialogVisible ? "visible" : "hidden") << " and " << (box.bDialogEnabled ? "enabled" : "disabled")
	    << ", #" << box.nSeq;
}

std::vector<AgentBox> Boxes()
{
	std::lock_guard<std::mutex> lock(g_lock);
	return g_boxes;
}

void HoldBoxes(bool bHold)
{
	g_bHoldBoxes = bHold;
}

bool WaitBox(AgentBox* pBox, DWORD dwTimeout)
{
	const DWORD dwStart = ::GetTickCount();
	for (;;)
	{
		{
			std::lock_guard<std::mutex> lock(g_lock);
			if (g_boxes.size() > g_nBoxesWaited)
			{
				if (pBox != NULL)
					*pBox = g_boxes[g_nBoxesWaited];
				g_nBoxesWaited++;
				return true;
			}
		}
		if (::GetTickCount() - dwStart > dwTimeout)
			break;
		if (!g_bGone)
		{
			SyncReply reply;
			PostSync(&reply, 50); // catches a box that did not activate
		}
		::Sleep(10);
	}
	ADD_FAILURE() << "WaitBox: no box within " << dwTimeout << " ms";
	return false;
}

bool DismissBox()
{
	AgentBox box;
	{
		std::lock_guard<std::mutex> lock(g_lock);
		for (auto it = g_boxes.rbegin(); it != g_boxes.rend() && box.hWnd == NULL; ++it)
			if (g_recorded.count(it->hWnd))
				box = *it;
	}
	if (box.hWnd == NULL)
	{
		ADD_FAILURE() << "DismissBox: no box is open";
		return false;
	}
	PressDismiss(box);
	const DWORD dwStart = ::GetTickCount();
	while (::IsWindow(box.hWnd) && ::IsWindowVisible(box.hWnd))
	{
		if (::GetTickCount() - dwStart > 5000)
		{
			ADD_FAILURE() << "DismissBox: the box did not close";
			return false;
		}
		::Sleep(10);
	}
	return Settle();
}

std::vector<AgentWindow> Windows()
{
	std::lock_guard<std::mutex> lock(g_lock);
	return g_windows;
}

bool WaitWindow(AgentWindow* pWindow, DWORD dwTimeout)
{
	const DWORD dwStart = ::GetTickCount();
	for (;;)
	{
		{
			std::lock_guard<std::mutex> lock(g_lock);
			if (g_windows.size() > g_nWindowsWaited)
			{
				if (pWindow != NULL)
					*pWindow = g_windows[g_nWindowsWaited];
				g_nWindowsWaited++;
				return true;
			}
		}
		if (::GetTickCount() - dwStart > dwTimeout)
			break;
		::Sleep(10);
	}
	ADD_FAILURE() << "WaitWindow: no window within " << dwTimeout << " ms";
	return false;
}

/////////////////////////////////////////////////////////////////////////////
// Library calls

bool operator==(const LibraryCall& a, const LibraryCall& b)
{
	return a.strName == b.strName && a.args == b.args;
}

void PrintTo(const LibraryCall& call, std::ostream* os)
{
	*os << call.strName << "(";
	for (size_t i = 0; i < call.args.size(); i++)
		*os << (i ? ", " : "") << call.args[i];
	*os << ")";
	if (!call.outs.empty())
	{
		*os << " stored";
		for (long long nOut : call.outs)
			*os << " " << nOut;
	}
	if (call.nSeq != 0)
		*os << " -> " << call.nResult << " #" << call.nSeq;
}

LibraryCall LibCall(const char* pszName, std::vector<long long> args)
{
	LibraryCall call;
	call.strName = pszName;
	call.args = std::move(args);
	return call;
}

// A call still under way (on the user-interface thread, while the scenario reads)
// has neither its result nor its stored values yet: it is left out.
std::vector<LibraryCall> Calls()
{
	std::lock_guard<std::mutex> lock(g_lock);
	std::vector<LibraryCall> calls;
	for (const LibraryCall& call : g_calls)
		if (call.bReturned)
			calls.push_back(call);
	return calls;
}

std::vector<LibraryCall> CallsExcept(const std::vector<std::string>& names)
{
	std::vector<LibraryCall> calls;
	for (const LibraryCall& call : Calls())
		if (std::find(names.begin(), names.end(), call.strName) == names.end())
			calls.push_back(call);
	return calls;
}

void ClearCalls()
{
	std::lock_guard<std::mutex> lock(g_lock);
	g_calls.clear();
}

LibraryCall AsStored(LibraryCall call)
{
	const size_t nFirst = call.args.size() - std::min(call.outs.size(), call.args.size());
	for (size_t i = 0; i < call.outs.size() && nFirst + i < call.args.size(); i++)
		call.args[nFirst + i] = call.outs[i];
	return call;
}

std::vector<LibraryCall> AsStored(std::vector<LibraryCall> calls)
{
	for (LibraryCall& call : calls)
		call = AsStored(std::move(call));
	return calls;
}

/////////////////////////////////////////////////////////////////////////////
// Other imports and messages

std::vector<IconDrawing> IconsDrawn()
{
	std::lock_guard<std::mutex> lock(g_lock);
	return g_drawings;
}

void ReportClientSize(int cx, int cy)
{
	g_cxClient = cx;
	g_cyClient = cy;
	g_bFakeClientSize = true;
}

void ReportRealClientSize()
{
	g_bFakeClientSize = false;
}

void Watch(UINT nMsg)
{
	std::lock_guard<std::mutex> lock(g_lock);
	g_watchedKinds.insert(nMsg);
}

std::vector<WatchedMessage> Watched()
{
	std::lock_guard<std::mutex> lock(g_lock);
	return g_watched;
}

std::wstring Environment(const wchar_t* pszName)
{
	wchar_t szValue[4096] = L"";
	const DWORD n = ::GetEnvironmentVariableW(pszName, szValue, 4096);
	return n > 0 && n < 4096 ? szValue : L"";
}

void LiftHooks()
{
	RemoveHooks();
}

bool RestoreHooks()
{
	const bool bInstalled = InstallHooks();
	EXPECT_TRUE(bInstalled) << "the agent's hooks cannot be set again";
	return bInstalled;
}

std::string Utf8(const std::wstring& str)
{
	const int n = ::WideCharToMultiByte(CP_UTF8, 0, str.c_str(), -1, NULL, 0, NULL, NULL);
	std::string strUtf8(size_t(std::max(n, 1)), '\0');
	::WideCharToMultiByte(CP_UTF8, 0, str.c_str(), -1, &strUtf8[0], n, NULL, NULL);
	strUtf8.resize(strlen(strUtf8.c_str()));
	return strUtf8;
}
