// The framework's window and dialog layer in a program with an application
// object: the start of the program, message routing through message maps, the
// handle maps, modal dialogs, the dialog initialisation data, the data exchange
// with its prompts and its nesting rule, strings and message boxes.
//
// Dialogs run modally on the test thread and are driven from inside their modal
// loop by a thread timer (ModalDriver), through the messages that a person's
// clicks and keys send; message boxes are caught, read and dismissed.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <limits.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "MessageBoxCatcher.h"
#include "MouseInput.h"
#include "dialog_layer_resource.h"

/////////////////////////////////////////////////////////////////////////////
// Live heap blocks of this program (the framework is linked in), so that a test
// can see temporary objects being made and deleted.

namespace {
std::atomic<long> g_nLiveBlocks{0};
}

// Out of line, so that the compiler never sees free() meet a new expression.
#define AFX_TEST_ALLOC __attribute__((noinline))

AFX_TEST_ALLOC void* operator new(std::size_t nSize)
{
	void* p = malloc(nSize != 0 ? nSize : 1);
	if (p == NULL)
		throw std::bad_alloc();
	g_nLiveBlocks++;
	return p;
}
AFX_TEST_ALLOC void* operator new[](std::size_t nSize) { return operator new(nSize); }
AFX_TEST_ALLOC void operator delete(void* p) noexcept
{
	if (p != NULL)
	{
		g_nLiveBlocks--;
		free(p);
	}
}
AFX_TEST_ALLOC void operator delete[](void* p) noexcept { operator delete(p); }
AFX_TEST_ALLOC void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
AFX_TEST_ALLOC void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

namespace {

const wchar_t kAppName[] = L"dialog_layer_tests"; // the program's file name without extension
const wchar_t kPromptInt[] = L"请输入整数。";
const wchar_t kPromptRange[] = L"请输入 0 到 255 之间的整数。";

const UINT WM_APP_TEMPS = WM_APP + 1;         // the handle-map probe of the dialog
const UINT WM_APP_PROBE = WM_APP + 2;         // counted by the main-window probe
const UINT WM_APP_THREAD = WM_APP + 7;        // a message to the thread, outside any window
const UINT_PTR ID_TIMER_EXCHANGE = 5;         // a tick whose handler exchanges towards the controls
const UINT_PTR ID_TIMER_HOOKED = 6;           // a tick for the dialog's m_onTimer
const UINT IDM_CUSTOM = 0x0010;               // an entry of the system menu
const UINT ID_APP_PING = 0x8100;              // a command that the application object handles
const INT_PTR WATCHDOG_RESULT = -99;          // what the driver ends an overdue dialog with

// WM_APP_TEMPS: what the probe does
enum { PROBE_ONCE, PROBE_NESTED, PROBE_INNER, PROBE_REPEAT };

std::wstring Wide(LPCSTR psz)
{
	wchar_t szText[2048] = L"";
	::MultiByteToWideChar(936, 0, psz, -1, szText, 2048);
	return szText;
}

std::wstring TextOf(HWND hWnd)
{
	wchar_t szText[2048] = L"";
	::GetWindowTextW(hWnd, szText, 2048);
	return szText;
}

void SetText(HWND hWnd, const std::wstring& text)
{
	::SendMessageW(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

std::pair<int, int> SelectionOf(HWND hEdit)
{
	DWORD nStart = 0, nEnd = 0;
	::SendMessageW(hEdit, EM_GETSEL, reinterpret_cast<WPARAM>(&nStart), reinterpret_cast<LPARAM>(&nEnd));
	return { int(nStart), int(nEnd) };
}

std::wstring Repeat(const std::wstring& unit, int nTimes)
{
	std::wstring text;
	for (int i = 0; i < nTimes; i++)
		text += unit;
	return text;
}

// A key pressed and released, as the keyboard posts it to the focus window.
void PostKey(HWND hWnd, UINT nVirtKey)
{
	const LPARAM lScan = LPARAM(::MapVirtualKeyW(nVirtKey, MAPVK_VK_TO_VSC)) << 16;
	::PostMessageW(hWnd, WM_KEYDOWN, nVirtKey, lScan | 1);
	::PostMessageW(hWnd, WM_KEYUP, nVirtKey, lScan | 1 | 0xC0000000);
}

// The window that has the focus in dialog hDlg, or the dialog itself.
HWND FocusIn(HWND hDlg)
{
	HWND hFocus = ::GetFocus();
	return hFocus != NULL && (hFocus == hDlg || ::IsChild(hDlg, hFocus)) ? hFocus : hDlg;
}

void PressKey(HWND hDlg, UINT nVirtKey)
{
	PostKey(FocusIn(hDlg), nVirtKey);
}

void Click(HWND hDlg, int nID)
{
	::PostMessageW(::GetDlgItem(hDlg, nID), BM_CLICK, 0, 0);
}

// Moves the focus as the dialog manager does for Tab.
void FocusOn(HWND hDlg, int nID)
{
	::SendMessageW(hDlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(::GetDlgItem(hDlg, nID)), TRUE);
}

int FocusID()
{
	return ::GetDlgCtrlID(::GetFocus());
}

// Takes the WM_QUIT that the end of a main window leaves in the thread's queue.
bool TakeQuitMessage(WPARAM* pnExitCode = NULL)
{
	MSG msg;
	if (!::PeekMessageW(&msg, NULL, WM_QUIT, WM_QUIT, PM_REMOVE))
		return false;
	if (pnExitCode != NULL)
		*pnExitCode = msg.wParam;
	return true;
}

void ExpectNoBoxes(const MessageBoxCatcher& catcher)
{
	for (const CaughtBox& box : catcher.Boxes())
		ADD_FAILURE() << "unexpected " << testing::PrintToString(box);
}

bool StartsWith(const std::wstring& text, const std::wstring& prefix)
{
	return text.compare(0, prefix.size(), prefix) == 0;
}

// Reads each message box of this thread once its WM_INITDIALOG has returned. A
// task-modal box without owner is activated before it has its text (seen under
// Wine), too early for a reader at activation such as MessageBoxCatcher, which
// still dismisses it.
class InitialisedBoxes
{
public:
	struct Box
	{
		std::wstring strText;
		BoxIcon icon;
	};

	InitialisedBoxes()
	{
		s_pActive = this;
		m_hHook = ::SetWindowsHookExW(WH_CALLWNDPROCRET, HookProc, NULL, ::GetCurrentThreadId());
	}

	~InitialisedBoxes()
	{
		::UnhookWindowsHookEx(m_hHook);
		s_pActive = NULL;
	}

	const std::vector<Box>& Boxes() const { return m_boxes; }

private:
	static LRESULT CALLBACK HookProc(int nCode, WPARAM wParam, LPARAM lParam)
	{
		const CWPRETSTRUCT* pMsg = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
		HWND hText = nCode == HC_ACTION && pMsg->message == WM_INITDIALOG ? ::GetDlgItem(pMsg->hwnd, 0xFFFF) : NULL;
		if (hText != NULL && s_pActive != NULL) // a message box: its text
		{
			const HICON hIcon = reinterpret_cast<HICON>(::SendDlgItemMessageW(pMsg->hwnd, 1088, STM_GETICON, 0, 0));
			const BoxIcon icon = hIcon == NULL ? BoxIcon::None
				: hIcon == ::LoadIcon(NULL, IDI_ERROR) ? BoxIcon::Error
				: hIcon == ::LoadIcon(NULL, IDI_WARNING) ? BoxIcon::Warning : BoxIcon::Other;
			s_pActive->m_boxes.push_back({ TextOf(hText), icon });
		}
		return ::CallNextHookEx(NULL, nCode, wParam, lParam);
	}

	static InitialisedBoxes* s_pActive;
	HHOOK m_hHook;
	std::vector<Box> m_boxes;
};

InitialisedBoxes* InitialisedBoxes::s_pActive = NULL;

/////////////////////////////////////////////////////////////////////////////
// The application object. A test sets what InitInstance does and what
// ExitInstance returns, and reads what ran.

class CTestApp : public CWinApp
{
public:
	std::vector<std::string>* m_pLog = NULL; // where OnAppPing reports
	std::function<BOOL()> m_fnInitInstance; // none: CWinApp's
	int m_nExitCode = 0;
	int m_nInitInstanceCalls = 0;
	int m_nRunCalls = 0;
	int m_nExitInstanceCalls = 0;

	void Reset()
	{
		m_pLog = NULL;
		m_fnInitInstance = nullptr;
		m_nExitCode = 0;
		m_nInitInstanceCalls = m_nRunCalls = m_nExitInstanceCalls = 0;
	}

	BOOL InitInstance() override
	{
		m_nInitInstanceCalls++;
		return m_fnInitInstance ? m_fnInitInstance() : CWinApp::InitInstance();
	}

	int Run() override
	{
		m_nRunCalls++;
		return CWinApp::Run();
	}

	int ExitInstance() override
	{
		m_nExitInstanceCalls++;
		CWinApp::ExitInstance();
		return m_nExitCode;
	}

protected:
	afx_msg void OnAppPing()
	{
		if (m_pLog != NULL)
			m_pLog->push_back("app:ping");
	}

	DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
	ON_COMMAND(ID_APP_PING, &CTestApp::OnAppPing)
END_MESSAGE_MAP()

CTestApp theApp;

// The module's initialisation, as the framework's start of a program makes it.
class FrameworkEnvironment : public testing::Environment
{
public:
	void SetUp() override
	{
		AfxWinInit(::GetModuleHandleW(NULL), NULL, const_cast<LPSTR>(""), SW_SHOWNORMAL);
	}
};

testing::Environment* const g_pFrameworkEnvironment = testing::AddGlobalTestEnvironment(new FrameworkEnvironment);

// The framework's WinMain. Should it enter a message loop that nothing ends, a
// WM_QUIT after 5 s ends it (and the test fails on what it then finds).
int RunWinMain()
{
	const UINT_PTR nSafety = ::SetTimer(NULL, 0, 5000, [](HWND, UINT, UINT_PTR, DWORD) { ::PostQuitMessage(99); });
	const int nResult = ::WinMain(::GetModuleHandleW(NULL), NULL, const_cast<LPSTR>(""), SW_SHOWNORMAL);
	::KillTimer(NULL, nSafety);
	return nResult;
}

/////////////////////////////////////////////////////////////////////////////
// ModalDriver: a script of steps that runs on the test thread while a modal loop
// (a dialog's, a message box's) runs there, one step each tick of a thread timer.
// A waiting step is tried again each tick until its condition holds or its time
// is up (then it is recorded as missed). When the script takes too long, the
// driver ends every dialog that it knows of, innermost first.

class ModalDriver
{
public:
	explicit ModalDriver(std::vector<CDialog*> dialogs)
		: m_dialogs(std::move(dialogs)), m_nStart(::GetTickCount64())
	{
		s_pActive = this;
		m_nTimer = ::SetTimer(NULL, 0, 10, TimerProc);
	}

	~ModalDriver()
	{
		::KillTimer(NULL, m_nTimer);
		s_pActive = NULL;
	}

	ModalDriver& Do(std::function<void()> fn)
	{
		m_steps.push_back({ [fn]() { fn(); return true; }, "", 0 });
		return *this;
	}

	ModalDriver& WaitFor(const char* pszWhat, std::function<bool()> fnCondition, ULONGLONG nLimitMs = 2000)
	{
		m_steps.push_back({ std::move(fnCondition), pszWhat, nLimitMs });
		return *this;
	}

	// Every step ran, none was missed, no dialog had to be ended by the driver.
	void ExpectCompleted() const
	{
		EXPECT_FALSE(m_bTimedOut) << "the script did not end in time; it stopped at step " << m_nNext;
		EXPECT_EQ(m_steps.size(), m_nNext) << "steps that never ran";
		EXPECT_EQ(std::vector<std::string>(), m_missed) << "conditions that never held";
	}

private:
	struct Step
	{
		std::function<bool()> fn;
		std::string strWhat;
		ULONGLONG nLimitMs;
	};

	static const ULONGLONG SCRIPT_LIMIT_MS = 10000;

	static void CALLBACK TimerProc(HWND, UINT, UINT_PTR, DWORD)
	{
		if (s_pActive != NULL)
			s_pActive->Tick();
	}

	void Tick()
	{
		if (m_bInTick || m_bTimedOut)
			return; // a step's own modal loop (a message box) ticks too
		const ULONGLONG nNow = ::GetTickCount64();
		if (nNow - m_nStart > SCRIPT_LIMIT_MS)
		{
			m_bTimedOut = true;
			for (auto it = m_dialogs.rbegin(); it != m_dialogs.rend(); ++it)
			{
				if ((*it)->m_hWnd != NULL)
					(*it)->EndDialog(int(WATCHDOG_RESULT));
			}
			return;
		}
		if (m_nNext == m_steps.size())
			return;

		m_bInTick = true;
		const Step& step = m_steps[m_nNext];
		if (m_nStepStart == 0)
			m_nStepStart = nNow;
		bool bDone = step.fn();
		if (!bDone && ::GetTickCount64() - m_nStepStart > step.nLimitMs)
		{
			m_missed.push_back(step.strWhat);
			bDone = true;
		}
		if (bDone)
		{
			m_nNext++;
			m_nStepStart = 0;
		}
		m_bInTick = false;
	}

	static ModalDriver* s_pActive;

	std::vector<CDialog*> m_dialogs;
	std::vector<Step> m_steps;
	size_t m_nNext = 0;
	ULONGLONG m_nStart;
	ULONGLONG m_nStepStart = 0;
	UINT_PTR m_nTimer = 0;
	bool m_bInTick = false;
	bool m_bTimedOut = false;
	std::vector<std::string> m_missed;
};

ModalDriver* ModalDriver::s_pActive = NULL;

/////////////////////////////////////////////////////////////////////////////
// The dialogs under test

// The base class's map: one entry that the derived map overrides, others that it
// leaves to the base.
class CLayerDlgBase : public CDialog
{
public:
	CLayerDlgBase(UINT nIDTemplate, CWnd* pParent) : CDialog(nIDTemplate, pParent) {}

	std::vector<std::string> m_log;   // the handlers that ran, in order
	std::function<void()> m_onSecond; // what button IDC_BTN_SECOND does besides
	HCURSOR m_hDragIcon = ::LoadCursor(NULL, IDC_ARROW);

protected:
	afx_msg void OnBaseFirst() { m_log.push_back("base:first"); }
	afx_msg void OnBaseSecond()
	{
		m_log.push_back("base:second");
		if (m_onSecond)
			m_onSecond();
	}
	afx_msg void OnTimer(UINT_PTR nIDEvent) { m_log.push_back("base:timer " + std::to_string(nIDEvent)); }
	afx_msg HCURSOR OnQueryDragIcon()
	{
		m_log.push_back("base:querydragicon");
		return m_hDragIcon;
	}

	DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CLayerDlgBase, CDialog)
	ON_BN_CLICKED(IDC_BTN_FIRST,  &CLayerDlgBase::OnBaseFirst)
	ON_BN_CLICKED(IDC_BTN_SECOND, &CLayerDlgBase::OnBaseSecond)
	ON_WM_TIMER()
	ON_WM_QUERYDRAGICON()
END_MESSAGE_MAP()

class CLayerDlg : public CLayerDlgBase
{
public:
	explicit CLayerDlg(CWnd* pParent = NULL, UINT nIDTemplate = IDD_LAYER)
		: CLayerDlgBase(nIDTemplate, pParent)
	{
	}
	~CLayerDlg() override { ::DeleteObject(m_hEditBrush); }

	// Exchanged with the controls, in this order
	CComboBox m_cbList;  // IDC_COMBO_LIST
	CScrollBar m_sbBar;  // IDC_SCROLL_V
	CString m_strBefore; // IDC_EDIT_BEFORE
	int m_nValue = 10;   // IDC_EDIT_INT, 0 to 255
	CString m_strAfter;  // IDC_EDIT_AFTER

	// Set by a test
	std::function<void()> m_onExchange;  // inside DoDataExchange, before the number
	std::function<void()> m_onDestroy;   // inside OnDestroy
	std::function<void()> m_onInitDialog; // at the end of OnInitDialog
	bool m_bExchangeOnTimer = false;     // tick ID_TIMER_EXCHANGE exchanges towards the controls
	std::function<void()> m_onTimer;     // at tick ID_TIMER_HOOKED
	std::function<void(UINT)> m_onScroll; // after a scroll message is recorded, with its code
	HBRUSH m_hEditBrush = ::CreateSolidBrush(RGB(1, 2, 3)); // the colour of IDC_EDIT_BEFORE

	// What happened
	int m_nExchanges = 0;
	int m_nComboItemsAtFirstExchange = -1;
	bool m_bVisibleAtInit = true;
	int m_nOnOkCalls = 0;
	int m_nOnCancelCalls = 0;
	int m_nPaints = 0;
	int m_nShows = 0;                    // the times the window was shown
	std::vector<BOOL> m_nestedResults;


	struct ScrollCall
	{
		UINT nMessage, nSBCode, nPos;
		CScrollBar* pScrollBar;
		HWND hScrollBar;  // the object's window, read in the handler
		bool bPermanent;  // the object is the window's permanent one
	};
	std::vector<ScrollCall> m_scrolls;

	struct CtlColorCall
	{
		HDC hDC;
		CWnd* pWnd;
		HWND hWnd;
		UINT nCtlColor;
	};
	std::vector<CtlColorCall> m_ctlColors;

	std::vector<std::pair<UINT, LPARAM>> m_sysCommands;

	struct
	{
		bool bSeen = false;
		bool bControlsAlive = false;
		HWND hBar = NULL;
		CWnd* pMainWnd = NULL;
	} m_atDestroy;

	struct
	{
		bool bSeen = false;
		HWND hWnd = NULL;
		CWnd* pMainWnd = NULL;
	} m_atPostNcDestroy;

	// The handle-map probe (WM_APP_TEMPS); the handler allocates nothing of its own.
	struct
	{
		long nLiveAtEntry = 0, nLiveWithTemp = 0, nLiveAfterBar = 0, nLiveAfterInner = 0;
		CWnd* pPlain = NULL;
		CWnd* pPlainAgain = NULL;
		CWnd* pInner = NULL;
		CWnd* pBar = NULL;
		CWnd* pMissing = NULL;
		HWND hPlain = NULL;
		bool bPlainPermanent = true;
		HWND hPlainAfterInner = NULL;
	} m_probe;

protected:
	void DoDataExchange(CDataExchange* pDX) override
	{
		CLayerDlgBase::DoDataExchange(pDX);
		if (m_nExchanges++ == 0)
			m_nComboItemsAtFirstExchange = int(::SendDlgItemMessageW(m_hWnd, IDC_COMBO_LIST, CB_GETCOUNT, 0, 0));
		DDX_Control(pDX, IDC_COMBO_LIST, m_cbList);
		DDX_Control(pDX, IDC_SCROLL_V, m_sbBar);
		DDX_Text(pDX, IDC_EDIT_BEFORE, m_strBefore);
		if (m_onExchange)
			m_onExchange();
		DDX_Text(pDX, IDC_EDIT_INT, m_nValue);
		DDV_MinMaxInt(pDX, m_nValue, 0, 255);
		DDX_Text(pDX, IDC_EDIT_AFTER, m_strAfter);
	}

	BOOL OnInitDialog() override
	{
		m_bVisibleAtInit = ::IsWindowVisible(m_hWnd) != FALSE;
		CLayerDlgBase::OnInitDialog();
		m_log.push_back("init");
		if (m_onInitDialog)
			m_onInitDialog();
		return TRUE;
	}

	void OnOK() override
	{
		m_nOnOkCalls++;
		CLayerDlgBase::OnOK();
	}

	void OnCancel() override
	{
		m_nOnCancelCalls++;
		CLayerDlgBase::OnCancel();
	}

	void PostNcDestroy() override
	{
		m_atPostNcDestroy.bSeen = true;
		m_atPostNcDestroy.hWnd = m_hWnd;
		m_atPostNcDestroy.pMainWnd = AfxGetMainWnd();
	}

	afx_msg void OnSysCommand(UINT nID, LPARAM lParam)
	{
		m_sysCommands.push_back({ nID, lParam });
		if ((nID & 0xFFF0) != IDM_CUSTOM)
			CLayerDlgBase::OnSysCommand(nID, lParam);
	}

	afx_msg void OnPaint()
	{
		m_nPaints++;
		CLayerDlgBase::OnPaint();
	}

	afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
	{
		m_ctlColors.push_back({ pDC != NULL ? pDC->m_hDC : NULL, pWnd, pWnd != NULL ? pWnd->m_hWnd : NULL, nCtlColor });
		if (pWnd != NULL && pWnd->m_hWnd == ::GetDlgItem(m_hWnd, IDC_EDIT_BEFORE))
			return m_hEditBrush;
		return CLayerDlgBase::OnCtlColor(pDC, pWnd, nCtlColor);
	}

	afx_msg void OnDestroy()
	{
		CLayerDlgBase::OnDestroy();
		m_atDestroy.bSeen = true;
		m_atDestroy.bControlsAlive = ::IsWindow(::GetDlgItem(m_hWnd, IDC_EDIT_INT)) && ::IsWindow(::GetDlgItem(m_hWnd, IDC_EDIT_AFTER));
		m_atDestroy.hBar = m_sbBar.m_hWnd;
		m_atDestroy.pMainWnd = AfxGetMainWnd();
		if (m_onDestroy)
			m_onDestroy();
	}

	afx_msg void OnTimer(UINT_PTR nIDEvent)
	{
		m_log.push_back("derived:timer " + std::to_string(nIDEvent));
		if (nIDEvent == ID_TIMER_EXCHANGE && m_bExchangeOnTimer)
			m_nestedResults.push_back(UpdateData(FALSE));
		if (nIDEvent == ID_TIMER_HOOKED && m_onTimer)
			m_onTimer();
	}

	afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) { RecordScroll(WM_VSCROLL, nSBCode, nPos, pScrollBar); }
	afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) { RecordScroll(WM_HSCROLL, nSBCode, nPos, pScrollBar); }

	afx_msg LRESULT OnWindowPosChangedMsg(WPARAM, LPARAM lParam)
	{
		if (reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_SHOWWINDOW)
			m_nShows++;
		return Default();
	}

	afx_msg void OnFirst() { m_log.push_back("derived:first"); }
	afx_msg void OnSelchangeList() { m_log.push_back("derived:selchange"); }
	afx_msg void OnChangeBefore() { m_log.push_back("derived:change"); }
	afx_msg void OnPing() { m_log.push_back("derived:ping"); }

	afx_msg LRESULT OnTempProbe(WPARAM wParam, LPARAM)
	{
		switch (wParam)
		{
		case PROBE_ONCE:
			m_probe.nLiveAtEntry = g_nLiveBlocks;
			m_probe.pPlain = GetDlgItem(IDC_EDIT_PLAIN);
			m_probe.nLiveWithTemp = g_nLiveBlocks;
			m_probe.hPlain = m_probe.pPlain != NULL ? m_probe.pPlain->m_hWnd : NULL;
			m_probe.bPlainPermanent = CWnd::FromHandlePermanent(m_probe.hPlain) != NULL;
			m_probe.pPlainAgain = GetDlgItem(IDC_EDIT_PLAIN);
			m_probe.pBar = GetDlgItem(IDC_SCROLL_V);
			m_probe.pMissing = GetDlgItem(4242);
			m_probe.nLiveAfterBar = g_nLiveBlocks;
			break;
		case PROBE_NESTED:
			m_probe.nLiveAtEntry = g_nLiveBlocks;
			m_probe.pPlain = GetDlgItem(IDC_EDIT_PLAIN);
			m_probe.nLiveWithTemp = g_nLiveBlocks;
			SendMessage(WM_APP_TEMPS, PROBE_INNER);
			m_probe.nLiveAfterInner = g_nLiveBlocks;
			// Read only while the count shows the object alive.
			if (m_probe.nLiveAfterInner == m_probe.nLiveWithTemp && m_probe.pPlain != NULL)
				m_probe.hPlainAfterInner = m_probe.pPlain->m_hWnd;
			break;
		case PROBE_INNER:
			m_probe.pInner = GetDlgItem(IDC_EDIT_PLAIN);
			break;
		case PROBE_REPEAT:
			GetDlgItem(IDC_EDIT_PLAIN);
			GetDlgItem(IDC_LABEL);
			GetParent();
			GetSystemMenu(FALSE); // a temporary menu object
			break;
		}
		return 0;
	}

	DECLARE_MESSAGE_MAP()

private:
	void RecordScroll(UINT nMessage, UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
	{
		const HWND hBar = pScrollBar != NULL ? pScrollBar->m_hWnd : NULL;
		m_scrolls.push_back({ nMessage, nSBCode, nPos, pScrollBar, hBar, hBar != NULL && CWnd::FromHandlePermanent(hBar) == pScrollBar });
		if (m_onScroll)
			m_onScroll(nSBCode);
	}
};

BEGIN_MESSAGE_MAP(CLayerDlg, CLayerDlgBase)
	ON_WM_SYSCOMMAND()
	ON_WM_PAINT()
	ON_WM_CTLCOLOR()
	ON_WM_DESTROY()
	ON_WM_TIMER()
	ON_WM_VSCROLL()
	ON_WM_HSCROLL()
	ON_BN_CLICKED(IDC_BTN_FIRST,                    &CLayerDlg::OnFirst)
	ON_CBN_SELCHANGE(IDC_COMBO_LIST,                &CLayerDlg::OnSelchangeList)
	ON_CONTROL(EN_CHANGE, IDC_EDIT_BEFORE,          &CLayerDlg::OnChangeBefore)
	ON_COMMAND(IDC_CMD_PING,                        &CLayerDlg::OnPing)
	ON_MESSAGE(WM_APP_TEMPS,                        &CLayerDlg::OnTempProbe)
	ON_MESSAGE(WM_WINDOWPOSCHANGED,                 &CLayerDlg::OnWindowPosChangedMsg)
END_MESSAGE_MAP()

// A second dialog; its button ends it with 7.
class CSecondDlg : public CDialog
{
public:
	explicit CSecondDlg(CWnd* pParent) : CDialog(IDD_SECOND, pParent) {}

protected:
	afx_msg void OnClose() { EndDialog(7); }

	DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSecondDlg, CDialog)
	ON_BN_CLICKED(IDC_BTN_CLOSE_SECOND, &CSecondDlg::OnClose)
END_MESSAGE_MAP()

// A plain top-level window of the framework: a program's main window, or another
// window with a data exchange of its own.
class CProbeWnd : public CWnd
{
public:
	BOOL CreateProbe()
	{
		HWND hWnd = ::CreateWindowExA(0, "STATIC", "probe", WS_POPUP, 0, 0, 20, 20, NULL, NULL, AfxGetInstanceHandle(), NULL);
		return hWnd != NULL && SubclassWindow(hWnd);
	}

	int m_nProbeMessages = 0;
	int m_nExchanges = 0;
	bool m_bPostNcDestroy = false;
	CWnd* m_pMainWndAtPostNcDestroy = NULL;

protected:
	afx_msg LRESULT OnProbe(WPARAM, LPARAM)
	{
		m_nProbeMessages++;
		return 0;
	}
	void DoDataExchange(CDataExchange*) override { m_nExchanges++; }
	void PostNcDestroy() override
	{
		m_bPostNcDestroy = true;
		m_pMainWndAtPostNcDestroy = AfxGetMainWnd();
	}

	DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CProbeWnd, CWnd)
	ON_MESSAGE(WM_APP_PROBE, &CProbeWnd::OnProbe)
END_MESSAGE_MAP()

/////////////////////////////////////////////////////////////////////////////
// The fixture: every test leaves the application as it found it.

class LayerTest : public testing::Test
{
protected:
	void TearDown() override
	{
		EXPECT_EQ(nullptr, theApp.m_pMainWnd) << "the main window was left set";
		theApp.m_pMainWnd = NULL;
		theApp.Reset();
		// A WM_QUIT left behind would end the next test's modal loops.
		EXPECT_FALSE(TakeQuitMessage()) << "a WM_QUIT was left in the thread's queue";
	}
};

} // namespace

/////////////////////////////////////////////////////////////////////////////
// The start of the program

class FrameworkStartTest : public LayerTest
{
};

// InitInstance FALSE: no message loop (a message posted to the thread stays
// queued); TRUE: Run until WM_QUIT. Either way ExitInstance's result is the exit code.
TEST_F(FrameworkStartTest, InitInstanceDecidesWhetherTheMessageLoopRuns)
{
	struct Case
	{
		BOOL bInitInstance;
		int nExitCode;
		int nRunCalls;
		bool bThreadMessageLeft;
	} const cases[] = {
		{ FALSE, 7, 0, true },
		{ TRUE, 9, 1, false },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << "InitInstance " << c.bInitInstance);
		theApp.Reset();
		theApp.m_nExitCode = c.nExitCode;
		theApp.m_fnInitInstance = [&c]() {
			if (c.bInitInstance)
				::PostQuitMessage(3); // ends the loop once the messages before it are handled
			return c.bInitInstance;
		};
		ASSERT_TRUE(::PostThreadMessageW(::GetCurrentThreadId(), WM_APP_THREAD, 42, 0));

		EXPECT_EQ(c.nExitCode, RunWinMain());

		EXPECT_EQ(1, theApp.m_nInitInstanceCalls);
		EXPECT_EQ(c.nRunCalls, theApp.m_nRunCalls);
		EXPECT_EQ(1, theApp.m_nExitInstanceCalls);
		MSG msg;
		const bool bLeft = ::PeekMessageW(&msg, NULL, WM_APP_THREAD, WM_APP_THREAD, PM_REMOVE) != FALSE;
		EXPECT_EQ(c.bThreadMessageLeft, bLeft);
		if (bLeft)
		{
			EXPECT_EQ(WPARAM(42), msg.wParam);
		}
		EXPECT_FALSE(TakeQuitMessage()) << "Run took the WM_QUIT, or there was none";
	}
}

// The main window's end clears m_pMainWnd (before PostNcDestroy) and ends Run.
TEST_F(FrameworkStartTest, RunEndsWhenTheMainWindowIsDestroyed)
{
	CProbeWnd wnd;
	HWND hWnd = NULL;
	theApp.m_nExitCode = 11;
	theApp.m_fnInitInstance = [&]() {
		if (!wnd.CreateProbe())
			return FALSE;
		hWnd = wnd.m_hWnd;
		theApp.m_pMainWnd = &wnd;
		wnd.PostMessage(WM_APP_PROBE);
		wnd.PostMessage(WM_CLOSE); // the window's own procedure destroys it
		return TRUE;
	};

	EXPECT_EQ(11, RunWinMain());

	ASSERT_NE(nullptr, hWnd);
	EXPECT_EQ(1, theApp.m_nRunCalls);
	EXPECT_EQ(1, theApp.m_nExitInstanceCalls);
	EXPECT_EQ(1, wnd.m_nProbeMessages) << "the message posted before the end was handled by the loop";
	EXPECT_FALSE(::IsWindow(hWnd));
	EXPECT_EQ(nullptr, wnd.m_hWnd);
	EXPECT_TRUE(wnd.m_bPostNcDestroy);
	EXPECT_EQ(nullptr, wnd.m_pMainWndAtPostNcDestroy) << "m_pMainWnd is cleared at WM_NCDESTROY";
	EXPECT_EQ(nullptr, theApp.m_pMainWnd);
}

// InitInstance FALSE with the main window still open: the framework destroys it.
TEST_F(FrameworkStartTest, InitInstanceFalseDestroysTheMainWindowLeftOpen)
{
	CProbeWnd wnd;
	HWND hWnd = NULL;
	theApp.m_nExitCode = 4;
	theApp.m_fnInitInstance = [&]() {
		if (wnd.CreateProbe())
			hWnd = wnd.m_hWnd;
		theApp.m_pMainWnd = &wnd;
		return FALSE;
	};

	EXPECT_EQ(4, RunWinMain());

	ASSERT_NE(nullptr, hWnd);
	EXPECT_FALSE(::IsWindow(hWnd));
	EXPECT_EQ(0, theApp.m_nRunCalls);
	EXPECT_EQ(nullptr, theApp.m_pMainWnd);
	EXPECT_TRUE(TakeQuitMessage()) << "the main window's end posts WM_QUIT";
}

// A dialog program: InitInstance runs the main dialog modally and returns FALSE.
// The WM_QUIT that the dialog's end posted stays queued: no loop ran after it.
TEST_F(FrameworkStartTest, ADialogProgramEndsWithoutAMessageLoop)
{
	INT_PTR nResult = 0;
	CWnd* pMainWndDuringDialog = NULL;
	bool bMainWndClearedAfterDialog = false;
	theApp.m_nExitCode = 5;
	theApp.m_fnInitInstance = [&]() {
		AfxEnableControlContainer();
		CLayerDlg dlg;
		theApp.m_pMainWnd = &dlg;
		ModalDriver driver({ &dlg });
		driver.WaitFor("the dialog is shown", [&]() { return dlg.IsWindowVisible() != FALSE; })
			.Do([&]() {
				pMainWndDuringDialog = AfxGetMainWnd();
				PressKey(dlg.m_hWnd, VK_ESCAPE);
			});
		nResult = dlg.DoModal();
		driver.ExpectCompleted();
		EXPECT_EQ(&dlg, pMainWndDuringDialog);
		bMainWndClearedAfterDialog = theApp.m_pMainWnd == NULL;
		return FALSE;
	};

	EXPECT_EQ(5, RunWinMain());

	EXPECT_EQ(IDCANCEL, nResult);
	EXPECT_TRUE(bMainWndClearedAfterDialog);
	EXPECT_EQ(0, theApp.m_nRunCalls);
	EXPECT_EQ(1, theApp.m_nExitInstanceCalls);
	WPARAM nQuitCode = 99;
	EXPECT_TRUE(TakeQuitMessage(&nQuitCode));
	EXPECT_EQ(WPARAM(0), nQuitCode);
}

// A dialog program whose main dialog cannot be created (its template is missing):
// DoModal gives -1 before the window got any message, and the dialog object,
// gone at the end of its block, leaves no main window behind for AfxWinMain.
TEST_F(FrameworkStartTest, AMainDialogThatCannotBeCreatedLeavesNoMainWindow)
{
	MessageBoxCatcher catcher;
	INT_PTR nResult = 0;
	CWnd notSeen;
	CWnd* pMainWndAfterDialog = &notSeen;
	theApp.m_nExitCode = 6;
	theApp.m_fnInitInstance = [&]() {
		{
			CLayerDlg dlg(NULL, IDD_MISSING);
			theApp.m_pMainWnd = &dlg;
			nResult = dlg.DoModal();
			EXPECT_EQ(&dlg, theApp.m_pMainWnd) << "no window was destroyed that could clear it";
		}
		pMainWndAfterDialog = theApp.m_pMainWnd;
		return FALSE;
	};

	EXPECT_EQ(6, RunWinMain());

	EXPECT_EQ(-1, nResult);
	EXPECT_EQ(nullptr, pMainWndAfterDialog) << "the destroyed dialog is still the main window";
	EXPECT_EQ(0, theApp.m_nRunCalls);
	EXPECT_EQ(1, theApp.m_nExitInstanceCalls);
	EXPECT_FALSE(TakeQuitMessage()) << "no window ended, so no WM_QUIT";
	ExpectNoBoxes(catcher);
}

// Without string AFX_IDS_APP_TITLE the application is named after the program's
// file name; that name captions the framework's boxes.
TEST_F(FrameworkStartTest, TheApplicationIsNamedAfterTheProgramFile)
{
	theApp.m_fnInitInstance = []() { return FALSE; };
	EXPECT_EQ(0, RunWinMain());

	EXPECT_STREQ("dialog_layer_tests", AfxGetAppName());
	EXPECT_STREQ("dialog_layer_tests", theApp.m_pszExeName);
	EXPECT_EQ(::GetModuleHandleW(NULL), AfxGetInstanceHandle());
	EXPECT_EQ(::GetModuleHandleW(NULL), theApp.m_hInstance);

	MessageBoxCatcher catcher;
	AfxMessageBox("未能识别到设备");
	CWnd wndNone;
	wndNone.MessageBox("无图标");
	ASSERT_EQ(2u, catcher.Boxes().size());
	EXPECT_EQ(kAppName, catcher.Boxes()[0].strCaption);
	EXPECT_EQ(L"未能识别到设备", catcher.Boxes()[0].strText);
	EXPECT_EQ(BoxIcon::Warning, catcher.Boxes()[0].icon);
	EXPECT_EQ(kAppName, catcher.Boxes()[1].strCaption) << "CWnd::MessageBox without a caption";
	EXPECT_EQ(BoxIcon::None, catcher.Boxes()[1].icon) << "CWnd::MessageBox adds no icon";
}

/////////////////////////////////////////////////////////////////////////////
// Strings and message boxes

TEST(StringResourceTest, LoadStringReadsWholeStringsOfEveryLength)
{
	struct Case
	{
		UINT nID;
		BOOL bFound;
		std::wstring text;
	} const cases[] = {
		{ IDS_SHORT, TRUE, L"短文本" },
		{ IDS_ABSENT, FALSE, L"" },
		{ IDS_LONG_ASCII, TRUE, Repeat(L"0123456789", 30) },               // 300 bytes
		{ IDS_CJK_254, TRUE, Repeat(L"光源控制卡", 25) + L"光源" },          // 254 bytes
		{ IDS_LONG_CJK, TRUE, Repeat(L"光源控制卡", 40) },                 // 400 bytes
		{ AFX_IDP_PARSE_INT, TRUE, kPromptInt },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << "string " << c.nID);
		CString str;
		EXPECT_EQ(c.bFound, str.LoadString(c.nID));
		EXPECT_EQ(c.text, Wide(str));
		EXPECT_EQ(int(2 * c.text.size()) - int(std::count_if(c.text.begin(), c.text.end(), [](wchar_t ch) { return ch < 0x80; })),
		          str.GetLength()) << "the length in code page 936 bytes";
	}
}

// The prompts of the data exchange are string resources of the program.
TEST(StringResourceTest, ThePromptsAreStringResourcesOfTheProgram)
{
	wchar_t szText[256] = L"";
	EXPECT_LT(0, ::LoadStringW(::GetModuleHandleW(NULL), AFX_IDP_PARSE_INT, szText, 256));
	EXPECT_EQ(std::wstring(kPromptInt), szText);
	EXPECT_LT(0, ::LoadStringW(::GetModuleHandleW(NULL), AFX_IDP_PARSE_INT_RANGE, szText, 256));
	EXPECT_EQ(std::wstring(L"请输入 %1 到 %2 之间的整数。"), szText);
}

TEST(StringResourceTest, AfxFormatString2ReplacesEveryPlaceholder)
{
	struct Case
	{
		UINT nID;
		LPCSTR psz1;
		LPCSTR psz2;
		const wchar_t* expected;
	} const cases[] = {
		{ IDS_FORMAT_REPEAT, "甲", "乙", L"从 甲 到 乙，共 甲 次" },
		{ IDS_FORMAT_REVERSED, "1", "2", L"21" },
		{ IDS_FORMAT_REVERSED, "%2", "%1", L"%1%2" }, // replacements are not read again
		{ IDS_FORMAT_REVERSED, "", "", L"" },
		{ IDS_FORMAT_PERCENT, "完成", "x", L"进度 50%，完成" },
		{ IDS_FORMAT_NONE, "a", "b", L"无参数" },
		{ AFX_IDP_PARSE_INT_RANGE, "0", "255", kPromptRange },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << "string " << c.nID << " with \"" << c.psz1 << "\", \"" << c.psz2 << "\"");
		CString str("old");
		AfxFormatString2(str, c.nID, c.psz1, c.psz2);
		EXPECT_EQ(std::wstring(c.expected), Wide(str));
	}
}

TEST(AfxMessageBoxTest, AStringResourceAsPromptCaptionedWithTheApplicationName)
{
	struct Case
	{
		UINT nType;
		BoxIcon icon;
		std::vector<int> buttons;
	} const cases[] = {
		{ MB_OK, BoxIcon::Warning, { IDOK } },
		{ MB_OKCANCEL, BoxIcon::Warning, { IDOK, IDCANCEL } },
		{ MB_OK | MB_ICONINFORMATION, BoxIcon::Information, { IDOK } },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << "type " << c.nType);
		MessageBoxCatcher catcher;
		EXPECT_EQ(IDOK, AfxMessageBox(IDS_PROMPT, c.nType));
		ASSERT_EQ(1u, catcher.Boxes().size());
		const CaughtBox& box = catcher.Boxes()[0];
		EXPECT_EQ(L"请先打开设备", box.strText);
		EXPECT_EQ(kAppName, box.strCaption);
		EXPECT_EQ(c.icon, box.icon);
		EXPECT_EQ(c.buttons, box.anButtons);
	}
}

/////////////////////////////////////////////////////////////////////////////
// Message routing

class MessageRoutingTest : public LayerTest
{
};

// Command entries match both the control and the notification code; the derived
// map's entry wins over the base's; what the derived map lacks goes to the base's.
TEST_F(MessageRoutingTest, CommandsAndNotificationsReachTheirEntries)
{
	struct Case
	{
		int nID;
		WORD nCode;
		int nSenderID; // lParam: the window of this control, or 0 for a command
		std::vector<std::string> log;
	} const cases[] = {
		{ IDC_BTN_FIRST, BN_CLICKED, IDC_BTN_FIRST, { "derived:first" } },
		{ IDC_BTN_FIRST, BN_DOUBLECLICKED, IDC_BTN_FIRST, {} },
		{ IDC_BTN_SECOND, BN_CLICKED, IDC_BTN_SECOND, { "base:second" } },
		{ IDC_BTN_SECOND, CBN_SELCHANGE, IDC_BTN_SECOND, {} }, // the code of another entry, another control
		{ IDC_COMBO_LIST, CBN_SELCHANGE, IDC_COMBO_LIST, { "derived:selchange" } },
		{ IDC_COMBO_LIST, CBN_DROPDOWN, IDC_COMBO_LIST, {} },
		{ IDC_COMBO_LIST, BN_CLICKED, IDC_COMBO_LIST, {} },
		{ IDC_CMD_PING, 0, 0, { "derived:ping" } },
		{ IDC_BTN_FIRST, 0, 0, { "derived:first" } },          // BN_CLICKED is the code of a command
		{ ID_APP_PING, 0, 0, { "app:ping" } },                 // the dialog leaves it to the application
		{ ID_APP_PING, BN_CLICKED, IDC_BTN_FIRST, { "app:ping" } }, // a click is a command too
		{ ID_APP_PING, BN_DOUBLECLICKED, IDC_BTN_FIRST, {} },  // another notification is not
	};

	MessageBoxCatcher catcher;
	CLayerDlg dlg;
	theApp.m_pLog = &dlg.m_log;
	std::vector<std::vector<std::string>> logs;
	std::vector<std::string> clickLog, keyLog;
	int nSelAfterKey = -1;
	ModalDriver driver({ &dlg });
	driver.WaitFor("the dialog is shown", [&]() { return dlg.IsWindowVisible() != FALSE; })
		.Do([&]() {
			for (const Case& c : cases)
			{
				dlg.m_log.clear();
				HWND hCtrl = c.nSenderID != 0 ? ::GetDlgItem(dlg.m_hWnd, c.nSenderID) : NULL;
				dlg.SendMessage(WM_COMMAND, MAKEWPARAM(c.nID, c.nCode), reinterpret_cast<LPARAM>(hCtrl));
				logs.push_back(dlg.m_log);
			}
			dlg.m_log.clear();
			Click(dlg.m_hWnd, IDC_BTN_FIRST);
		})
		.WaitFor("the click is handled", [&]() { return !dlg.m_log.empty(); })
		.Do([&]() {
			clickLog = dlg.m_log;
			dlg.m_log.clear();
			FocusOn(dlg.m_hWnd, IDC_COMBO_LIST);
			PressKey(dlg.m_hWnd, VK_DOWN); // a person picks the next item
		})
		.WaitFor("the key changed the selection", [&]() { return dlg.m_cbList.GetCurSel() >= 0 && !dlg.m_log.empty(); })
		.Do([&]() {
			keyLog = dlg.m_log;
			nSelAfterKey = dlg.m_cbList.GetCurSel();
			PressKey(dlg.m_hWnd, VK_ESCAPE);
		});
	EXPECT_EQ(IDCANCEL, dlg.DoModal());
	driver.ExpectCompleted();

	ASSERT_EQ(std::size(cases), logs.size());
	for (size_t i = 0; i < logs.size(); i++)
		EXPECT_EQ(cases[i].log, logs[i]) << "number " << cases[i].nID << ", code " << cases[i].nCode << ", from control " << cases[i].nSenderID;
	EXPECT_EQ(std::vector<std::string>{ "derived:first" }, clickLog) << "a click on the button";
	EXPECT_EQ(std::vector<std::string>{ "derived:selchange" }, keyLog) << "Down in the combo box";
	EXPECT_EQ(0, nSelAfterKey);
	ExpectNoBoxes(catcher);
}

// Window-message entries get their arguments: the timer's number, the system
// command and its parameter; the drag icon is the handler's result; painting
// goes through the handler, whose base validates the window.
TEST_F(MessageRoutingTest, WindowMessagesReachTheirHandlersWithTheirArguments)
{
	MessageBoxCatcher catcher;
	CLayerDlg dlg;
	std::vector<std::string> timerLog;
	LRESULT nDragIcon = 0;
	std::vector<std::string> dragLog;
	int nPaintsBefore = 0, nPaintsAfter = 0;
	BOOL bUpdateLeft = TRUE;
	ModalDriver driver({ &dlg });
	driver.WaitFor("the dialog is shown", [&]() { return dlg.IsWindowVisible() != FALSE; })
		.Do([&]() {
			dlg.m_log.clear();
			dlg.SetTimer(77, 10, NULL);
		})
		.WaitFor("timer 77 ticks", [&]() { return !dlg.m_log.empty(); })
		.Do([&]() {
			dlg.KillTimer(77);
			timerLog = { dlg.m_log.front() };
			dlg.m_log.clear();
			nDragIcon = dlg.SendMessage(WM_QUERYDRAGICON);
			dragLog = dlg.m_log;
			dlg.SendMessage(WM_SYSCOMMAND, IDM_CUSTOM, MAKELPARAM(12, 34));
			nPaintsBefore = dlg.m_nPaints;
			::InvalidateRect(dlg.m_hWnd, NULL, TRUE);
			::UpdateWindow(dlg.m_hWnd);
			nPaintsAfter = dlg.m_nPaints;
			RECT rc;
			bUpdateLeft = ::GetUpdateRect(dlg.m_hWnd, &rc, FALSE);
			PressKey(dlg.m_hWnd, VK_ESCAPE);
		});
	EXPECT_EQ(IDCANCEL, dlg.DoModal());
	driver.ExpectCompleted();

	EXPECT_EQ(std::vector<std::string>{ "derived:timer 77" }, timerLog) << "the derived map's WM_TIMER entry wins";
	EXPECT_EQ(reinterpret_cast<LRESULT>(dlg.m_hDragIcon), nDragIcon);
	EXPECT_EQ(std::vector<std::string>{ "base:querydragicon" }, dragLog) << "only the base map has WM_QUERYDRAGICON";
	ASSERT_EQ(1u, dlg.m_sysCommands.size());
	EXPECT_EQ(IDM_CUSTOM, dlg.m_sysCommands[0].first);
	EXPECT_EQ(MAKELPARAM(12, 34), dlg.m_sysCommands[0].second);
	EXPECT_EQ(nPaintsBefore + 1, nPaintsAfter);
	EXPECT_FALSE(bUpdateLeft) << "the default painting validated the window";
	ExpectNoBoxes(catcher);
}

// WM_VSCROLL and WM_HSCROLL: the code, the position (16 bits, unsigned) and the
// scroll bar: the permanent object of a bound one, a temporary object of another,
// none for a window's own scroll bar.
TEST_F(MessageRoutingTest, ScrollMessagesCarryCodePositionAndScrollBar)
{
	enum Bar { VERTICAL, HORIZONTAL, NONE };
	struct Case
	{
		UINT nMessage;
		UINT nSBCode;
		UINT nPos;
		Bar bar;
	} const cases[] = {
		{ WM_VSCROLL, SB_THUMBPOSITION, 200, VERTICAL },
		{ WM_VSCROLL, SB_THUMBTRACK, 65535, VERTICAL },
		{ WM_VSCROLL, SB_LINEUP, 0, NONE },
		{ WM_HSCROLL, SB_PAGELEFT, 0, HORIZONTAL },
		{ WM_HSCROLL, SB_THUMBPOSITION, 3, HORIZONTAL },
	};

	MessageBoxCatcher catcher;
	CLayerDlg dlg;
	HWND hVertical = NULL, hHorizontal = NULL;
	std::vector<CLayerDlg::ScrollCall> fromKey;
	ModalDriver driver({ &dlg });
	driver.WaitFor("the dialog is shown", [&]() { return dlg.IsWindowVisible() != FALSE; })
		.Do([&]() {
			hVertical = ::GetDlgItem(dlg.m_hWnd, IDC_SCROLL_V);
			hHorizontal = ::GetDlgItem(dlg.m_hWnd, IDC_SCROLL_H);
			for (const Case& c : cases)
			{
				HWND hBar = c.bar == VERTICAL ? hVertical : c.bar == HORIZONTAL ? hHorizontal : NULL;
				dlg.SendMessage(c.nMessage, MAKEWPARAM(c.nSBCode, c.nPos), reinterpret_cast<LPARAM>(hBar));
			}
			FocusOn(dlg.m_hWnd, IDC_SCROLL_V);
			PressKey(dlg.m_hWnd, VK_DOWN); // the bar itself scrolls one line
		})
		.WaitFor("the bar reports the key", [&]() { return dlg.m_scrolls.size() > std::size(cases); })
		.Do([&]() {
			fromKey.assign(dlg.m_scrolls.begin() + std::size(cases), dlg.m_scrolls.end());
			PressKey(dlg.m_hWnd, VK_ESCAPE);
		});
	EXPECT_EQ(IDCANCEL, dlg.DoModal());
	driver.ExpectCompleted();

	ASSERT_LE(std::size(cases), dlg.m_scrolls.size());
	for (size_t i = 0; i < std::size(cases); i++)
	{
		const Case& c = cases[i];
		const CLayerDlg::ScrollCall& call = dlg.m_scrolls[i];
		SCOPED_TRACE(testing::Message() << "case " << i);
		EXPECT_EQ(c.nMessage, call.nMessage);
		EXPECT_EQ(c.nSBCode, call.nSBCode);
		EXPECT_EQ(c.nPos, call.nPos);
		switch (c.bar)
		{
		case VERTICAL:
			EXPECT_EQ(static_cast<CScrollBar*>(&dlg.m_sbBar), call.pScrollBar) << "the object bound with DDX_Control";
			break;
		case HORIZONTAL:
			EXPECT_EQ(hHorizontal, call.hScrollBar);
			EXPECT_FALSE(call.bPermanent) << "an unbound scroll bar gets a temporary object";
			break;
		case NONE:
			EXPECT_EQ(nullptr, call.pScrollBar);
			break;
		}
	}
	ASSERT_FALSE(fromKey.empty());
	EXPECT_EQ(UINT(WM_VSCROLL), fromKey[0].nMessage);
	EXPECT_EQ(UINT(SB_LINEDOWN), fromKey[0].nSBCode);
	EXPECT_EQ(static_cast<CScrollBar*>(&dlg.m_sbBar), fromKey[0].pScrollBar);
	ExpectNoBoxes(catcher);
}

// Every WM_CTLCOLORxxx reaches the WM_CTLCOLOR entry with the device context, the
// control's object and the kind of control; the handler's brush is the result,
// and the base's handler (Default) gives what the dialog's own procedure gives
// for that very message.
TEST_F(MessageRoutingTest, ControlColoursAreRoutedAsWmCtlColor)
{
	struct Case
	{
		UINT nMessage;
		int nID; // 0: the dialog itself
		UINT nCtlColor;
		bool bOwnBrush;
	} const cases[] = {
		{ WM_CTLCOLOREDIT, IDC_EDIT_BEFORE, CTLCOLOR_EDIT, true },
		{ WM_CTLCOLOREDIT, IDC_EDIT_PLAIN, CTLCOLOR_EDIT, false },
		{ WM_CTLCOLORSTATIC, IDC_LABEL, CTLCOLOR_STATIC, false },
		{ WM_CTLCOLORBTN, IDC_BTN_FIRST, CTLCOLOR_BTN, false },
		{ WM_CTLCOLORSCROLLBAR, IDC_SCROLL_V, CTLCOLOR_SCROLLBAR, false },
		{ WM_CTLCOLORLISTBOX, IDC_COMBO_LIST, CTLCOLOR_LISTBOX, false },
		{ WM_CTLCOLORDLG, 0, CTLCOLOR_DLG, false },
		{ WM_CTLCOLORMSGBOX, 0, CTLCOLOR_MSGBOX, false },
	};

	struct Result
	{
		LRESULT nResult;
		LRESULT nOwnProcedure; // the dialog's own procedure's answer to the same message
		HWND hCtrl;
		HDC hDC;
		std::vector<CLayerDlg::CtlColorCall> calls;
	};
	MessageBoxCatcher catcher;
	CLayerDlg dlg;
	std::vector<Result> results;
	HWND hEdit = NULL;
	std::vector<CLayerDlg::CtlColorCall> fromPaint;
	ModalDriver driver({ &dlg });
	driver.WaitFor("the dialog is shown", [&]() { return dlg.IsWindowVisible() != FALSE; })
		.Do([&]() {
			for (const Case& c : cases)
			{
				Result r;
				r.hCtrl = c.nID != 0 ? ::GetDlgItem(dlg.m_hWnd, c.nID) : dlg.m_hWnd;
				r.hDC = ::GetDC(r.hCtrl);
				dlg.m_ctlColors.clear();
				r.nResult = dlg.SendMessage(c.nMessage, reinterpret_cast<WPARAM>(r.hDC), reinterpret_cast<LPARAM>(r.hCtrl));
				r.calls = dlg.m_ctlColors;
				r.nOwnProcedure = ::DefDlgProcA(dlg.m_hWnd, c.nMessage, reinterpret_cast<WPARAM>(r.hDC), reinterpret_cast<LPARAM>(r.hCtrl));
				::ReleaseDC(r.hCtrl, r.hDC);
				results.push_back(r);
			}
			dlg.m_ctlColors.clear();
			hEdit = ::GetDlgItem(dlg.m_hWnd, IDC_EDIT_BEFORE);
			::InvalidateRect(hEdit, NULL, TRUE);
			::UpdateWindow(hEdit); // the edit asks its parent for its colours
			fromPaint = dlg.m_ctlColors;
			PressKey(dlg.m_hWnd, VK_ESCAPE);
		});
	EXPECT_EQ(IDCANCEL, dlg.DoModal());
	driver.ExpectCompleted();

	ASSERT_EQ(std::size(cases), results.size());
	for (size_t i = 0; i < std::size(cases); i++)
	{
		const Case& c = cases[i];
		const Result& r = results[i];
		SCOPED_TRACE(testing::Message() << "message 0x" << std::hex << c.nMessage << std::dec << ", control " << c.nID);
		ASSERT_EQ(1u, r.calls.size());
		EXPECT_EQ(c.nCtlColor, r.calls[0].nCtlColor);
		EXPECT_EQ(r.hDC, r.calls[0].hDC);
		EXPECT_EQ(r.hCtrl, r.calls[0].hWnd);
		if (c.nID == IDC_SCROLL_V)
		{
			EXPECT_EQ(static_cast<CWnd*>(&dlg.m_sbBar), r.calls[0].pWnd) << "a bound control's permanent object";
		}
		if (c.nID == IDC_COMBO_LIST)
		{
			EXPECT_EQ(static_cast<CWnd*>(&dlg.m_cbList), r.calls[0].pWnd) << "a bound control's permanent object";
		}
		if (c.nID == 0)
		{
			EXPECT_EQ(static_cast<CWnd*>(&dlg), r.calls[0].pWnd);
		}
		if (c.bOwnBrush)
		{
			EXPECT_EQ(reinterpret_cast<LRESULT>(dlg.m_hEditBrush), r.nResult);
		}
		else
		{
			EXPECT_NE(0, r.nOwnProcedure) << "the dialog's own procedure gives a brush";
			EXPECT_EQ(r.nOwnProcedure, r.nResult) << "Default passes on the message as it came";
		}
	}
	ASSERT_FALSE(fromPaint.empty()) << "painting the edit sends WM_CTLCOLOREDIT";
	EXPECT_EQ(UINT(CTLCOLOR_EDIT), fromPaint[0].nCtlColor);
	EXPECT_EQ(hEdit, fromPaint[0].hWnd);
	EXPECT_NE(nullptr, fromPaint[0].hDC);
	ExpectNoBoxes(catcher);
}

// What no map handles reaches the dialog's own procedure: its caption, its
// default button.
TEST_F(MessageRoutingTest, WhatNoMapHandlesGoesToTheDialogsOwnProcedure)
{
	MessageBoxCatcher catcher;
	CLayerDlg dlg;
	std::wstring caption;
	LRESULT nDefID = 0;
	ModalDriver driver({ &dlg });
	driver.WaitFor("the dialog is shown", [&]() { return dlg.IsWindowVisible() != FALSE; })
		.Do([&]() {
			EXPECT_EQ(L"层测试", TextOf(dlg.m_hWnd));
			::SendMessageW(dlg.m_hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"新标题"));
			caption = TextOf(dlg.m_hWnd);
			dlg.SendMessage(DM_SETDEFID, IDC_BTN_SECOND);
			nDefID = dlg.SendMessage(DM_GETDEFID);
			PressKey(dlg.m_hWnd, VK_ESCAPE);
		});
	EXPECT_EQ(IDCANCEL, dlg.DoModal());
	driver.ExpectCompleted();

	EXPECT_EQ(L"新标题", caption);
	EXPECT_EQ(MAKELRESULT(IDC_BTN_SECOND, DC_HASDEFID), nDefID);
	ExpectNoBoxes(catcher);
}

// The handler of WM_SYSCOMMAND passes the close command on (Default): the dialog
// manager turns it into IDCANCEL, which ends the dialog without an exchange.
TEST_F(MessageRoutingTest, TheCloseCommandGoesOnToTheDialogManager)
{
	MessageBoxCatcher catcher;
	CLayerDlg dlg;
	int nExchangesBefore = 0;
	ModalDriver driver({ &dlg });
	driver.WaitFor("the dialog is shown", [&]() { return dlg.IsWindowVisible() != FALSE; })
		.Do([&]() {
			SetText(::GetDlgItem(dlg.m_hWnd, IDC_EDIT_INT), L"abc");
			nExchangesBefore = dlg.m_nExchanges;
			dlg.PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0); // Alt+F4, the close box
		});
	EXPECT_EQ(IDCANCEL, dlg.DoModal());
	driver.ExpectCompleted();

	ASSERT_EQ(1u, dlg.m_sysCommands.size());
	EXPECT_EQ(UINT(SC_CLOSE), dlg.m_sysCommands[0].first);
	EXPECT_EQ(1, dlg.m_nOnCancelCalls);
	EXPECT_EQ(0, dlg.m_nOnOkCalls);
	EXPECT_EQ(nExchangesBefore, dlg.m_nExchanges);
	ExpectNoBoxes(catcher);
}

/////////////////////////////////////////////////////////////////////////////
// Handle maps

class HandleMapTest : public LayerTest
{
};

// GetDlgItem: the permanent object of a bound control; a temporary object for
// another one, the same throughout one message; NULL for a number without control.
// Temporary objects are deleted once the outermost message has been handled, not
// before, and do not pile up over many messages.
TEST_F(HandleMapTest, TemporaryObjectsLiveUntilTheOutermostMessageEnds)
{
	MessageBoxCatcher catcher;
	CLayerDlg dlg;
	long nLiveAfterOnce = 0;
	auto once = dlg.m_probe;
	long nLiveBeforeRepeat = 0, nLiveAfterRepeat = 0;
	ModalDriver driver({ &dlg });
	driver.WaitFor("the dialog is shown", [&]() { return dlg.IsWindowVisible() != FALSE; })
		.Do([&]() {
			dlg.SendMessage(WM_APP_TEMPS, PROBE_ONCE);
			nLiveAfterOnce = g_nLiveBlocks;
			once = dlg.m_probe;
			dlg.SendMessage(WM_APP_TEMPS, PROBE_NESTED);
			dlg.SendMessage(WM_APP_TEMPS, PROBE_REPEAT);
			nLiveBeforeRepeat = g_nLiveBlocks;
			for (int i = 0; i < 500; i++)
				dlg.SendMessage(WM_APP_TEMPS, PROBE_REPEAT);
			nLiveAfterRepeat = g_nLiveBlocks;
			PressKey(dlg.m_hWnd, VK_ESCAPE);
		});
	EXPECT_EQ(IDCANCEL, dlg.DoModal());
	driver.ExpectCompleted();

	// One message
	EXPECT_NE(nullptr, once.pPlain);
	EXPECT_NE(nullptr, once.hPlain);
	EXPECT_FALSE(once.bPlainPermanent) << "an unbound control has no permanent object";
	EXPECT_EQ(once.pPlain, once.pPlainAgain) << "one temporary object per window during a message";
	EXPECT_EQ(static_cast<CWnd*>(&dlg.m_sbBar), once.pBar) << "a bound control's permanent object";
	EXPECT_EQ(nullptr, once.pMissing);
	EXPECT_LT(once.nLiveAtEntry, once.nLiveWithTemp) << "the temporary object is on the heap";
	EXPECT_EQ(once.nLiveWithTemp, once.nLiveAfterBar) << "a permanent object costs nothing";
	EXPECT_EQ(once.nLiveAtEntry, nLiveAfterOnce) << "the temporary object is gone after the message";

	// A message inside another
	EXPECT_EQ(dlg.m_probe.pPlain, dlg.m_probe.pInner) << "the inner message sees the outer one's object";
	EXPECT_EQ(dlg.m_probe.nLiveWithTemp, dlg.m_probe.nLiveAfterInner) << "the end of the inner message keeps it";
	EXPECT_EQ(once.hPlain, dlg.m_probe.hPlainAfterInner);

	// Many messages
	EXPECT_EQ(nLiveBeforeRepeat, nLiveAfterRepeat) << "temporary objects of 500 messages";
	ExpectNoBoxes(catcher);
}

// DDX_Control subclasses its control at the first exchange only; the control's own
// procedure still answers what the framework leaves; the objects let go of their
// windows when the dialog is destroyed.
TEST_F(HandleMapTest, DataExchangeBindsEachControlOnce)
{
	MessageBoxCatcher catcher;
	CLayerDlg dlg;
	HWND hCombo = NULL, hBar = NULL;
	std::vector<BOOL> results;
	bool bBoundAfterInit = false, bStillBound = false, bSubclassed = false;
	int nItems = 0, nPos = 0;
	ModalDriver driver({ &dlg });
	driver.WaitFor("the dialog is shown", [&]() { return dlg.IsWindowVisible() != FALSE; })
		.Do([&]() {
			hCombo = ::GetDlgItem(dlg.m_hWnd, IDC_COMBO_LIST);
			hBar = ::GetDlgItem(dlg.m_hWnd, IDC_SCROLL_V);
			bBoundAfterInit = dlg.m_cbList.m_hWnd == hCombo && dlg.m_sbBar.m_hWnd == hBar
				&& CWnd::FromHandlePermanent(hCombo) == &dlg.m_cbList && CWnd::FromHandlePermanent(hBar) == &dlg.m_sbBar;
			for (BOOL bSave : { FALSE, TRUE, FALSE })
				results.push_back(dlg.UpdateData(bSave));
			bStillBound = dlg.m_cbList.m_hWnd == hCombo && CWnd::FromHandlePermanent(hCombo) == &dlg.m_cbList
				&& CWnd::FromHandlePermanent(hBar) == &dlg.m_sbBar;
			bSubclassed = ::GetWindowLongPtrA(hCombo, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(AfxWndProc);
			nItems = dlg.m_cbList.GetCount();
			dlg.m_sbBar.SetScrollRange(0, 255);
			dlg.m_sbBar.SetScrollPos(128);
			nPos = dlg.m_sbBar.GetScrollPos();
			PressKey(dlg.m_hWnd, VK_ESCAPE);
		});
	EXPECT_EQ(IDCANCEL, dlg.DoModal());
	driver.ExpectCompleted();

	EXPECT_TRUE(bBoundAfterInit) << "the first exchange, in OnInitDialog, binds";
	EXPECT_EQ((std::vector<BOOL>{ TRUE, TRUE, TRUE }), results);
	EXPECT_TRUE(bStillBound);
	EXPECT_TRUE(bSubclassed);
	EXPECT_EQ(4, nItems);
	EXPECT_EQ(128, nPos);
	ExpectNoBoxes(catcher); // binding again would be reported as a failed assertion
	EXPECT_EQ(nullptr, dlg.m_cbList.m_hWnd);
	EXPECT_EQ(nullptr, dlg.m_sbBar.m_hWnd);
	EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(hCombo));
	EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(hBar));
}

/////////////////////////////////////////////////////////////////////////////
// Modal dialogs

class ModalDialogTest : public LayerTest
{
};

TEST_F(ModalDialogTest, DoModalReturnsWhatEndDialogWasGiven)
{
	for (int nEnd : { 0, IDCANCEL, 77, -3, 0x7FFFFFFF })
	{
		SCOPED_TRACE(testing::Message() << "EndDialog(" << nEnd << ")");
		MessageBoxCatcher catcher;
		CLayerDlg dlg;
		dlg.m_onSecond = [&]() { dlg.EndDialog(nEnd); };
		ModalDriver driver({ &dlg });
		driver.WaitFor("the dialog is shown", [&]() { return dlg.IsWindowVisible() != FALSE; })
			.Do([&]() { Click(dlg.m_hWnd, IDC_BTN_SECOND); });
		EXPECT_EQ(INT_PTR(nEnd), dlg.DoModal());
		driver.ExpectCompleted();
		EXPECT_EQ(0, dlg.m_nOnOkCalls);
		EXPECT_EQ(0, dlg.m_nOnCancelCalls);
		EXPECT_EQ(nullptr, dlg.m_hWnd);
		ExpectNoBoxes(catcher);
	}

	// Ended before it ever ran: never shown, no modal loop.
	MessageBoxCatcher catcher;
	CLayerDlg dlg;
	dlg.m_onInitDialog = [&]() { dlg.EndDialog(33); };
	ModalDriver driver({ &dlg });
	EXPECT_EQ(33, dlg.DoModal());
	EXPECT_TRUE(dlg.m_atDestroy.bSeen);
	EXPECT_EQ(0, dlg.m_nShows);
	EXPECT_EQ(nullptr, dlg.m_hWnd);
	ExpectNoBoxes(catcher);
}

// Esc ends the dialog at once, whatever its fields hold: no exchange, no prompt.
TEST_F(ModalDialogTest, EscEndsTheDialogAtOnceWithoutAnExchange)
{
	MessageBoxCatcher catcher;
	CLayerDlg dlg;
	int nExchangesBefore = 0;
	ModalDriver driver({ &dlg });
	driver.WaitFor("the dialog is shown", [&]() { return dlg.IsWindowVisible() != FALSE; })
		.Do([&]() {
			SetText(::GetDlgItem(dlg.m_hWnd, IDC_EDIT_INT), L"abc");
			SetText(::GetDlgItem(dlg.m_hWnd, IDC_EDIT_AFTER), L"不读");
			FocusOn(dlg.m_hWnd, IDC_EDIT_INT);
			nExchangesBefore = dlg.m_nExchanges;
			PressKey(dlg.m_hWnd, VK_ESCAPE);
		});
	EXPECT_EQ(IDCANCEL, dlg.DoModal());
	driver.ExpectCompleted();

	EXPECT_EQ(1, nExchangesBefore) << "the first exchange of OnInitDialog";
	EXPECT_EQ(nExchangesBefore, dlg.m_nExchanges);
	EXPECT_EQ(1, dlg.m_nOnCancelCalls);
	EXPECT_EQ(10, dlg.m_nValue);
	EXPECT_STREQ("", dlg.m_strAfter);
	ExpectNoBoxes(catcher);
}

// Enter presses the push button that has the focus, also the first one right
// after the start (no default button in the template); from an edit it is IDOK.
TEST_F(ModalDialogTest, EnterPressesTheFocusedPushButtonElseOk)
{
	struct Case
	{
		int nTabs;                // Tab presses before Enter
		int nFocusID;             // where the focus is then
		std::string strHandler;   // "": none of the buttons
		INT_PTR nResult;
	} const cases[] = {
		{ 0, IDC_BTN_FIRST, "derived:first", IDCANCEL },   // right after the start
		{ 1, IDC_BTN_SECOND, "base:second", IDCANCEL },
		{ 2, IDC_EDIT_BEFORE, "", IDOK },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.nTabs << " Tab(s)");
		MessageBoxCatcher catcher;
		CLayerDlg dlg;
		int nFocusAtStart = 0, nFocusBeforeEnter = 0;
		ModalDriver driver({ &dlg });
		driver.Do([&]() { nFocusAtStart = FocusID(); });
		for (int i = 0; i < c.nTabs; i++)
			driver.Do([&]() { PressKey(dlg.m_hWnd, VK_TAB); });
		driver.Do([&]() {
			nFocusBeforeEnter = FocusID();
			dlg.m_log.clear();
			PressKey(dlg.m_hWnd, VK_RETURN);
		});
		if (c.nResult == IDCANCEL)
		{
			driver.WaitFor("the button is pressed", [&]() { return !dlg.m_log.empty(); })
				.Do([&]() { PressKey(dlg.m_hWnd, VK_ESCAPE); });
		}
		EXPECT_EQ(c.nResult, dlg.DoModal());
		driver.ExpectCompleted();

		EXPECT_EQ(IDC_BTN_FIRST, nFocusAtStart) << "the first tab stop has the initial focus";
		EXPECT_EQ(c.nFocusID, nFocusBeforeEnter);
		if (c.strHandler.empty())
			EXPECT_EQ(std::vector<std::string>(), dlg.m_log);
		else
			EXPECT_EQ(std::vector<std::string>{ c.strHandler }, dlg.m_log);
		EXPECT_EQ(c.nResult == IDOK ? 1 : 0, dlg.m_nOnOkCalls) << "Enter on a push button is not IDOK";
		ExpectNoBoxes(catcher);
	}
}

// A template without WS_VISIBLE: initialised hidden (the combo box's items come
// before the first exchange), then shown by the framework.
TEST_F(ModalDialogTest, ATemplateWithoutWsVisibleIsShownOnceInitialised)
{
	MessageBoxCatcher catcher;
	CLayerDlg dlg;
	bool bVisible = false;
	ModalDriver driver({ &dlg });
	driver.Do([&]() {
		bVisible = dlg.IsWindowVisible() != FALSE;
		PressKey(dlg.m_hWnd, VK_ESCAPE);
	});
	EXPECT_EQ(IDCANCEL, dlg.DoModal());
	driver.ExpectCompleted();

	EXPECT_FALSE(dlg.m_bVisibleAtInit);
	EXPECT_TRUE(bVisible) << "shown before its modal loop handles anything";
	EXPECT_EQ(1, dlg.m_nShows);
	EXPECT_EQ(4, dlg.m_nComboItemsAtFirstExchange);
	EXPECT_EQ((std::vector<std::string>{ "init" }), dlg.m_log);
	ExpectNoBoxes(catcher);
}

// The end: OnDestroy still finds the controls (and can exchange with them);
// m_pMainWnd goes at WM_NCDESTROY, after which the objects have let go.
TEST_F(ModalDialogTest, OnDestroyFindsTheControlsAndTheMainWindowGoesAtNcDestroy)
{
	MessageBoxCatcher catcher;
	CLayerDlg dlg;
	theApp.m_pMainWnd = &dlg;
	HWND hDlg = NULL, hBar = NULL;
	BOOL bExchangeInDestroy = FALSE;
	dlg.m_onDestroy = [&]() { bExchangeInDestroy = dlg.UpdateData(TRUE); };
	ModalDriver driver({ &dlg });
	driver.WaitFor("the dialog is shown", [&]() { return dlg.IsWindowVisible() != FALSE; })
		.Do([&]() {
			hDlg = dlg.m_hWnd;
			hBar = dlg.m_sbBar.m_hWnd;
			SetText(::GetDlgItem(dlg.m_hWnd, IDC_EDIT_AFTER), L"尾");
			PressKey(dlg.m_hWnd, VK_ESCAPE);
		});
	EXPECT_EQ(IDCANCEL, dlg.DoModal());
	driver.ExpectCompleted();

	ASSERT_TRUE(dlg.m_atDestroy.bSeen);
	EXPECT_TRUE(dlg.m_atDestroy.bControlsAlive);
	EXPECT_EQ(hBar, dlg.m_atDestroy.hBar);
	EXPECT_TRUE(bExchangeInDestroy);
	EXPECT_STREQ("尾", dlg.m_strAfter);
	EXPECT_EQ(static_cast<CWnd*>(&dlg), dlg.m_atDestroy.pMainWnd) << "still the main window at WM_DESTROY";
	ASSERT_TRUE(dlg.m_atPostNcDestroy.bSeen);
	EXPECT_EQ(nullptr, dlg.m_atPostNcDestroy.pMainWnd) << "cleared at WM_NCDESTROY";
	EXPECT_EQ(nullptr, dlg.m_atPostNcDestroy.hWnd) << "detached before PostNcDestroy";
	EXPECT_EQ(nullptr, theApp.m_pMainWnd);
	EXPECT_EQ(nullptr, dlg.m_hWnd);
	EXPECT_FALSE(::IsWindow(hDlg));
	EXPECT_TRUE(TakeQuitMessage()) << "the main window's end posts WM_QUIT";
	ExpectNoBoxes(catcher);
}

// A second dialog, owned by the main window (no parent given) or by its parent,
// disables its owner while it runs.
TEST_F(ModalDialogTest, ASecondDialogDisablesItsOwnerWhileItRuns)
{
	struct Case
	{
		const char* pszName;
		bool bMainWindow;  // the first dialog is the main window
		bool bParent;      // the second one names it as its parent
	} const cases[] = {
		{ "the main window", true, false },
		{ "the parent", false, true },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.pszName);
		MessageBoxCatcher catcher;
		CLayerDlg dlg;
		CSecondDlg second(c.bParent ? &dlg : NULL);
		if (c.bMainWindow)
			theApp.m_pMainWnd = &dlg;
		INT_PTR nSecondResult = 0;
		dlg.m_onSecond = [&]() { nSecondResult = second.DoModal(); };
		HWND hDlg = NULL, hOwner = NULL;
		BOOL bEnabledBefore = FALSE, bEnabledDuring = TRUE, bEnabledAfter = FALSE;
		ModalDriver driver({ &dlg, &second });
		driver.WaitFor("the dialog is shown", [&]() { return dlg.IsWindowVisible() != FALSE; })
			.Do([&]() {
				hDlg = dlg.m_hWnd;
				bEnabledBefore = ::IsWindowEnabled(hDlg);
				Click(hDlg, IDC_BTN_SECOND);
			})
			.WaitFor("the second dialog is shown", [&]() { return second.m_hWnd != NULL && second.IsWindowVisible(); })
			.Do([&]() {
				hOwner = ::GetWindow(second.m_hWnd, GW_OWNER);
				bEnabledDuring = ::IsWindowEnabled(hDlg);
				Click(second.m_hWnd, IDC_BTN_CLOSE_SECOND);
			})
			.WaitFor("the second dialog has ended", [&]() { return second.m_hWnd == NULL; })
			.Do([&]() {
				bEnabledAfter = ::IsWindowEnabled(hDlg);
				PressKey(hDlg, VK_ESCAPE);
			});
		EXPECT_EQ(IDCANCEL, dlg.DoModal());
		driver.ExpectCompleted();

		EXPECT_EQ(7, nSecondResult);
		EXPECT_EQ(hDlg, hOwner);
		EXPECT_TRUE(bEnabledBefore);
		EXPECT_FALSE(bEnabledDuring);
		EXPECT_TRUE(bEnabledAfter);
		if (c.bMainWindow)
		{
			EXPECT_TRUE(TakeQuitMessage());
		}
		ExpectNoBoxes(catcher);
	}
}

// A template that the module does not have: -1, no window, nothing disabled.
TEST_F(ModalDialogTest, AMissingTemplateGivesMinusOne)
{
	MessageBoxCatcher catcher;
	CLayerDlg lone(NULL, IDD_MISSING);
	EXPECT_EQ(-1, lone.DoModal());
	EXPECT_EQ(nullptr, lone.m_hWnd);
	EXPECT_TRUE(lone.m_log.empty()) << "no OnInitDialog";

	CLayerDlg dlg;
	CLayerDlg missing(&dlg, IDD_MISSING);
	INT_PTR nMissingResult = 0;
	BOOL bEnabledAfter = FALSE;
	dlg.m_onSecond = [&]() {
		nMissingResult = missing.DoModal();
		bEnabledAfter = ::IsWindowEnabled(dlg.m_hWnd);
	};
	ModalDriver driver({ &dlg });
	driver.WaitFor("the dialog is shown", [&]() { return dlg.IsWindowVisible() != FALSE; })
		.Do([&]() { Click(dlg.m_hWnd, IDC_BTN_SECOND); })
		.WaitFor("the button is pressed", [&]() { return dlg.m_log.size() == 2; })
		.Do([&]() { PressKey(dlg.m_hWnd, VK_ESCAPE); });
	EXPECT_EQ(IDCANCEL, dlg.DoModal());
	driver.ExpectCompleted();

	EXPECT_EQ(-1, nMissingResult);
	EXPECT_TRUE(bEnabledAfter) << "the parent stays enabled";
	EXPECT_EQ(nullptr, missing.m_hWnd);
	ExpectNoBoxes(catcher);
}

/////////////////////////////////////////////////////////////////////////////
// Modal boxes and dialogs over a control that holds the mouse

class MouseTrackingTest : public LayerTest
{
};

// A box or a dialog that opens while a control tracks the real mouse (the
// scroll bar pressed on its arrow, a push button held down) ends that tracking
// first: from then on the bar takes no step of its own, through the hold and the
// release, and ends its scroll once; the button lets the mouse go and the release
// over it is no click.
TEST_F(MouseTrackingTest, AModalBoxEndsWhatAControlDoesWithTheMouse)
{
	enum Opener { AFX_MESSAGE_BOX, WND_MESSAGE_BOX, SECOND_DIALOG };
	enum When { FIRST_STEP, DURING_HOLD };
	struct Case
	{
		const char* pszName;
		int nID;
		Opener opener;
		When when; // the bar's first step of the press, or a tick of the dialog's timer during the hold
	} const cases[] = {
		{ "AfxMessageBox from the bar's first step", IDC_SCROLL_V, AFX_MESSAGE_BOX, FIRST_STEP },
		{ "CWnd::MessageBox from the bar's first step", IDC_SCROLL_V, WND_MESSAGE_BOX, FIRST_STEP },
		{ "a dialog from the bar's first step", IDC_SCROLL_V, SECOND_DIALOG, FIRST_STEP },
		{ "AfxMessageBox from a tick while the bar repeats", IDC_SCROLL_V, AFX_MESSAGE_BOX, DURING_HOLD },
		{ "a dialog from a tick while the bar repeats", IDC_SCROLL_V, SECOND_DIALOG, DURING_HOLD },
		{ "CWnd::MessageBox from a tick while a button is held down", IDC_BTN_FIRST, WND_MESSAGE_BOX, DURING_HOLD },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.pszName);
		MessageBoxCatcher catcher;
		CLayerDlg dlg;
		CSecondDlg second(&dlg);
		const bool bBar = c.nID == IDC_SCROLL_V;
		HWND hCtl = NULL;
		POINT pt = {};
		bool bOpened = false, bReturned = false;
		HWND hCaptureAtOpen = NULL, hCaptureAfter = NULL;
		size_t nStepsAtOpen = 0, nStepsAtReturn = 0;
		ULONGLONG nMark = 0;
		auto scrolls = [&](UINT nSBCode) {
			return size_t(std::count_if(dlg.m_scrolls.begin(), dlg.m_scrolls.end(),
				[=](const CLayerDlg::ScrollCall& call) { return call.nSBCode == nSBCode; }));
		};
		auto steps = [&]() { return scrolls(SB_LINEDOWN); };
		auto open = [&]() {
			if (bOpened)
				return;
			bOpened = true;
			hCaptureAtOpen = ::GetCapture();
			nStepsAtOpen = steps();
			dlg.KillTimer(ID_TIMER_HOOKED);
			switch (c.opener)
			{
			case AFX_MESSAGE_BOX:
				AfxMessageBox("按住");
				break;
			case WND_MESSAGE_BOX:
				dlg.MessageBox("按住");
				break;
			case SECOND_DIALOG:
				second.DoModal();
				break;
			}
			hCaptureAfter = ::GetCapture();
			nStepsAtReturn = steps();
			bReturned = true;
		};
		auto elapsed = [&](ULONGLONG nMs) { return [&, nMs]() { return ::GetTickCount64() - nMark >= nMs; }; };
		auto mark = [&]() { nMark = ::GetTickCount64(); };

		ModalDriver driver({ &dlg, &second });
		driver.WaitFor("the dialog is shown", [&]() { return dlg.IsWindowVisible() != FALSE; })
			.Do([&]() {
				hCtl = ::GetDlgItem(dlg.m_hWnd, c.nID);
				RECT rect = {};
				::GetClientRect(hCtl, &rect);
				// The bar's down arrow, the button's middle.
				pt = bBar ? POINT{ rect.right / 2, rect.bottom - ::GetSystemMetrics(SM_CYVSCROLL) / 2 }
				          : POINT{ rect.right / 2, rect.bottom / 2 };
				::ClientToScreen(hCtl, &pt);
				if (c.when == FIRST_STEP)
					dlg.m_onScroll = [&](UINT nSBCode) { if (nSBCode == SB_LINEDOWN) open(); };
				else
					dlg.m_onTimer = open;
				EXPECT_TRUE(SendMouseInput(pt, MOUSEEVENTF_LEFTDOWN));
			});
		if (c.when == DURING_HOLD)
		{
			// The bar has begun to repeat; the button is down. Then the next tick opens.
			driver.WaitFor("the control holds the mouse", [&]() {
				return ::GetCapture() == hCtl && (!bBar || steps() >= 3);
			}).Do([&]() { dlg.SetTimer(ID_TIMER_HOOKED, 10, NULL); });
		}
		if (c.opener == SECOND_DIALOG)
		{
			driver.WaitFor("the second dialog is shown", [&]() { return second.m_hWnd != NULL && second.IsWindowVisible(); })
				.Do([&]() { Click(second.m_hWnd, IDC_BTN_CLOSE_SECOND); });
		}
		// Still held after the box, then let go over the control.
		driver.WaitFor("the box or dialog has returned", [&]() { return bReturned; })
			.Do(mark)
			.WaitFor("a hold of 400 ms", elapsed(400))
			.Do([&]() {
				EXPECT_TRUE(SendMouseInput(pt, MOUSEEVENTF_LEFTUP));
				mark();
			})
			.WaitFor("200 ms after the release", elapsed(200))
			.Do([&]() {
				EXPECT_TRUE(::GetCapture() == NULL);
				PressKey(dlg.m_hWnd, VK_ESCAPE);
			});
		EXPECT_EQ(IDCANCEL, dlg.DoModal());
		driver.ExpectCompleted();

		ASSERT_TRUE(bReturned);
		EXPECT_EQ(hCtl, hCaptureAtOpen) << "the control held the mouse as the box was asked for";
		EXPECT_TRUE(hCaptureAfter == NULL) << "it lets the mouse go";
		if (bBar)
		{
			EXPECT_LE(c.when == FIRST_STEP ? 1u : 3u, nStepsAtOpen);
			EXPECT_EQ(nStepsAtOpen, nStepsAtReturn) << "no step while the box was open";
			EXPECT_EQ(nStepsAtOpen, steps()) << "no step after it, in the hold or at the release";
			EXPECT_EQ(1u, scrolls(SB_ENDSCROLL)) << "the scroll ends once";
		}
		else
		{
			EXPECT_EQ(0, std::count(dlg.m_log.begin(), dlg.m_log.end(), "derived:first")) << "no click at the release";
		}
		if (c.opener == SECOND_DIALOG)
		{
			ExpectNoBoxes(catcher);
		}
		else
		{
			ASSERT_EQ(1u, catcher.Boxes().size());
			EXPECT_EQ(L"按住", catcher.Boxes()[0].strText);
		}
	}
}

/////////////////////////////////////////////////////////////////////////////
// Dialog initialisation data

// The combo box's items come from the template's initialisation data, in its
// order; the code page 936 texts read back right as wide text.
TEST_F(ModalDialogTest, TheComboBoxItemsComeFromTheInitialisationData)
{
	MessageBoxCatcher catcher;
	CLayerDlg dlg;
	std::vector<std::wstring> items;
	ModalDriver driver({ &dlg });
	driver.WaitFor("the dialog is shown", [&]() { return dlg.IsWindowVisible() != FALSE; })
		.Do([&]() {
			HWND hCombo = ::GetDlgItem(dlg.m_hWnd, IDC_COMBO_LIST);
			const int nCount = int(::SendMessageW(hCombo, CB_GETCOUNT, 0, 0));
			for (int i = 0; i < nCount; i++)
			{
				wchar_t szItem[64] = L"";
				if (::SendMessageW(hCombo, CB_GETLBTEXTLEN, i, 0) < 64)
					::SendMessageW(hCombo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(szItem));
				items.push_back(szItem);
			}
			PressKey(dlg.m_hWnd, VK_ESCAPE);
		});
	EXPECT_EQ(IDCANCEL, dlg.DoModal());
	driver.ExpectCompleted();

	EXPECT_EQ((std::vector<std::wstring>{ L"通道1", L"第二项", L"Three", L"光源模块" }), items);
	EXPECT_EQ(4, dlg.m_nComboItemsAtFirstExchange) << "added before the first exchange";
	ExpectNoBoxes(catcher);
}

/////////////////////////////////////////////////////////////////////////////
// Data exchange

class DataExchangeTest : public LayerTest
{
};

// The integer field (0 to 255) between two text fields, exchanged from the
// controls by UpdateData(TRUE), then by Enter (OnOK). A refused field brings the
// framework's prompt, gets the focus with its whole text selected, and ends the
// exchange there; OnOK then leaves the dialog open.
TEST_F(DataExchangeTest, TheIntegerFieldIsReadOrRefusedWithThePrompt)
{
	struct Case
	{
		const wchar_t* text;
		BOOL bResult;
		int nValue;              // m_nValue after the exchange
		const wchar_t* prompt;   // NULL: none
	} const cases[] = {
		{ L"0", TRUE, 0, NULL },
		{ L"255", TRUE, 255, NULL },
		{ L" 7 ", TRUE, 7, NULL },
		{ L"-0", TRUE, 0, NULL },
		{ L"+5", TRUE, 5, NULL },
		{ L"", FALSE, 10, kPromptInt },
		{ L"abc", FALSE, 10, kPromptInt },
		{ L"12abc", FALSE, 10, kPromptInt },
		{ L"2147483648", FALSE, 10, kPromptInt },
		{ L"-2147483649", FALSE, 10, kPromptInt },
		{ L"300", FALSE, 300, kPromptRange },
		{ L"-1", FALSE, -1, kPromptRange },
		{ L"2147483647", FALSE, INT_MAX, kPromptRange },
		{ L"-2147483648", FALSE, INT_MIN, kPromptRange },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << "\"" << testing::PrintToString(std::wstring(c.text)) << "\"");
		MessageBoxCatcher catcher;
		CLayerDlg dlg;
		HWND hInt = NULL;
		BOOL bResult = -1;
		int nValue = 0;
		CString strBefore, strAfter;
		size_t nBoxesOfUpdate = 0;
		int nFocusAfter = 0;
		std::pair<int, int> selAfter;
		ModalDriver driver({ &dlg });
		driver.WaitFor("the dialog is shown", [&]() { return dlg.IsWindowVisible() != FALSE; })
			.Do([&]() {
				hInt = ::GetDlgItem(dlg.m_hWnd, IDC_EDIT_INT);
				SetText(::GetDlgItem(dlg.m_hWnd, IDC_EDIT_BEFORE), L"前");
				SetText(hInt, c.text);
				SetText(::GetDlgItem(dlg.m_hWnd, IDC_EDIT_AFTER), L"后");
				FocusOn(dlg.m_hWnd, IDC_BTN_SECOND);
				::SendMessageW(hInt, EM_SETSEL, 1, 1);
				bResult = dlg.UpdateData(TRUE);
				nBoxesOfUpdate = catcher.Boxes().size();
				nValue = dlg.m_nValue;
				strBefore = dlg.m_strBefore;
				strAfter = dlg.m_strAfter;
				nFocusAfter = FocusID();
				selAfter = SelectionOf(hInt);
			})
			.Do([&]() {
				FocusOn(dlg.m_hWnd, IDC_EDIT_INT);
				PressKey(dlg.m_hWnd, VK_RETURN);
			});
		if (!c.bResult)
		{
			driver.WaitFor("Enter brings the prompt again", [&]() { return catcher.Boxes().size() == 2 && dlg.m_nOnOkCalls == 1; })
				.Do([&]() { PressKey(dlg.m_hWnd, VK_ESCAPE); });
		}
		EXPECT_EQ(c.bResult ? IDOK : IDCANCEL, dlg.DoModal());
		driver.ExpectCompleted();

		EXPECT_EQ(c.bResult, bResult);
		EXPECT_EQ(c.nValue, nValue);
		EXPECT_STREQ("前", strBefore) << "the field before the number was read";
		EXPECT_EQ(1, dlg.m_nOnOkCalls);
		if (c.bResult)
		{
			EXPECT_STREQ("后", strAfter);
			ExpectNoBoxes(catcher);
			continue;
		}
		EXPECT_STREQ("", strAfter) << "the exchange ended at the refused field";
		EXPECT_EQ(IDC_EDIT_INT, nFocusAfter);
		EXPECT_EQ(std::make_pair(0, int(wcslen(c.text))), selAfter) << "the whole text selected";
		ASSERT_EQ(1u, nBoxesOfUpdate);
		ASSERT_EQ(2u, catcher.Boxes().size()) << "one prompt for UpdateData, one for Enter";
		for (const CaughtBox& box : catcher.Boxes())
		{
			EXPECT_EQ(c.prompt, box.strText);
			EXPECT_EQ(kAppName, box.strCaption);
			EXPECT_EQ(BoxIcon::Warning, box.icon) << "the exclamation icon";
			EXPECT_EQ(std::vector<int>{ IDOK }, box.anButtons);
		}
	}
}

// Towards the controls nothing is validated: a member outside the range is
// written like any other, without prompt, and the exchange goes on.
TEST_F(DataExchangeTest, NothingIsValidatedTowardsTheControls)
{
	MessageBoxCatcher catcher;
	CLayerDlg dlg;
	std::vector<BOOL> results;
	std::vector<std::wstring> shown, shownAfter;
	ModalDriver driver({ &dlg });
	driver.WaitFor("the dialog is shown", [&]() { return dlg.IsWindowVisible() != FALSE; })
		.Do([&]() {
			for (int nValue : { 300, -1, INT_MIN })
			{
				dlg.m_nValue = nValue;
				dlg.m_strAfter.Format("%d", nValue);
				results.push_back(dlg.UpdateData(FALSE));
				shown.push_back(TextOf(::GetDlgItem(dlg.m_hWnd, IDC_EDIT_INT)));
				shownAfter.push_back(TextOf(::GetDlgItem(dlg.m_hWnd, IDC_EDIT_AFTER)));
			}
			PressKey(dlg.m_hWnd, VK_ESCAPE);
		});
	EXPECT_EQ(IDCANCEL, dlg.DoModal());
	driver.ExpectCompleted();

	EXPECT_EQ((std::vector<BOOL>{ TRUE, TRUE, TRUE }), results);
	EXPECT_EQ((std::vector<std::wstring>{ L"300", L"-1", L"-2147483648" }), shown);
	EXPECT_EQ(shown, shownAfter) << "the field after the number is written too";
	ExpectNoBoxes(catcher);
}

// Text fields both ways, in code page 936 in the member and as wide text in the
// control, of any length.
TEST_F(DataExchangeTest, TextFieldsGoBothWays)
{
	const std::wstring longText = Repeat(L"光源", 200);
	CString strLong;
	::WideCharToMultiByte(936, 0, longText.c_str(), -1, strLong.GetBufferSetLength(800), 801, NULL, NULL);
	strLong.ReleaseBuffer();
	struct Case
	{
		CString member;
		std::wstring shown;
	} const cases[] = {
		{ "", L"" },
		{ "中文文本", L"中文文本" },
		{ "ABC def 123", L"ABC def 123" },
		{ strLong, longText },
	};

	MessageBoxCatcher catcher;
	CLayerDlg dlg;
	dlg.m_strBefore = "初始";
	std::wstring shownAtStart;
	std::vector<std::wstring> shown;
	std::vector<CString> read;
	ModalDriver driver({ &dlg });
	driver.WaitFor("the dialog is shown", [&]() { return dlg.IsWindowVisible() != FALSE; })
		.Do([&]() {
			HWND hEdit = ::GetDlgItem(dlg.m_hWnd, IDC_EDIT_BEFORE);
			shownAtStart = TextOf(hEdit);
			for (const Case& c : cases)
			{
				dlg.m_strBefore = c.member;
				dlg.UpdateData(FALSE);
				shown.push_back(::GetWindowTextLengthW(hEdit) < 2048 ? TextOf(hEdit) : L"(too long)");
				SetText(hEdit, L"x");
				SetText(hEdit, c.shown);
				dlg.m_strBefore = "y";
				dlg.UpdateData(TRUE);
				read.push_back(dlg.m_strBefore);
			}
			PressKey(dlg.m_hWnd, VK_ESCAPE);
		});
	EXPECT_EQ(IDCANCEL, dlg.DoModal());
	driver.ExpectCompleted();

	EXPECT_EQ(L"初始", shownAtStart) << "the first exchange shows the member";
	ASSERT_EQ(std::size(cases), shown.size());
	ASSERT_EQ(std::size(cases), read.size());
	for (size_t i = 0; i < std::size(cases); i++)
	{
		SCOPED_TRACE(testing::Message() << "case " << i);
		EXPECT_EQ(cases[i].shown, shown[i]);
		EXPECT_EQ(cases[i].member.GetLength(), read[i].GetLength());
		EXPECT_STREQ(cases[i].member, read[i]);
	}
	ExpectNoBoxes(catcher);
}

// Towards the controls, a field whose text is unchanged is not written again: its
// selection stays. (Writing the same text resets it, as the last check shows.)
TEST_F(DataExchangeTest, AnUnchangedFieldKeepsItsSelection)
{
	MessageBoxCatcher catcher;
	CLayerDlg dlg;
	std::pair<int, int> textSel, intSel, textSelRewritten;
	std::wstring changed;
	ModalDriver driver({ &dlg });
	driver.WaitFor("the dialog is shown", [&]() { return dlg.IsWindowVisible() != FALSE; })
		.Do([&]() {
			HWND hText = ::GetDlgItem(dlg.m_hWnd, IDC_EDIT_BEFORE);
			HWND hInt = ::GetDlgItem(dlg.m_hWnd, IDC_EDIT_INT);
			SetText(hText, L"abcdef");
			dlg.m_strBefore = "abcdef";
			::SendMessageW(hText, EM_SETSEL, 2, 4);
			::SendMessageW(hInt, EM_SETSEL, 1, 2); // "10", from the first exchange
			dlg.UpdateData(FALSE);
			textSel = SelectionOf(hText);
			intSel = SelectionOf(hInt);
			dlg.m_strBefore = "xyz";
			dlg.UpdateData(FALSE);
			changed = TextOf(hText);
			SetText(hText, L"abcdef");
			::SendMessageW(hText, EM_SETSEL, 2, 4);
			SetText(hText, L"abcdef");
			textSelRewritten = SelectionOf(hText);
			PressKey(dlg.m_hWnd, VK_ESCAPE);
		});
	EXPECT_EQ(IDCANCEL, dlg.DoModal());
	driver.ExpectCompleted();

	EXPECT_EQ(std::make_pair(2, 4), textSel);
	EXPECT_EQ(std::make_pair(1, 2), intSel);
	EXPECT_EQ(L"xyz", changed);
	EXPECT_NE(std::make_pair(2, 4), textSelRewritten) << "the check above can see a rewrite";
	ExpectNoBoxes(catcher);
}

// Notifications that controls send during an exchange of their dialog are not
// handled (commands are); after it they are again.
TEST_F(DataExchangeTest, NotificationsDuringAnExchangeAreNotHandled)
{
	MessageBoxCatcher catcher;
	CLayerDlg dlg;
	std::vector<std::string> logDuring, logAfter;
	ModalDriver driver({ &dlg });
	driver.WaitFor("the dialog is shown", [&]() { return dlg.IsWindowVisible() != FALSE; })
		.Do([&]() {
			HWND hText = ::GetDlgItem(dlg.m_hWnd, IDC_EDIT_BEFORE);
			dlg.m_onExchange = [&]() {
				dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BTN_FIRST, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dlg.m_hWnd, IDC_BTN_FIRST)));
				dlg.SendMessage(WM_COMMAND, IDC_CMD_PING, 0);
			};
			dlg.m_log.clear();
			dlg.m_strBefore = "变化"; // the exchange writes it: EN_CHANGE
			dlg.UpdateData(FALSE);
			logDuring = dlg.m_log;
			dlg.m_onExchange = nullptr;
			dlg.m_log.clear();
			SetText(hText, L"用户输入"); // a person's change: EN_CHANGE
			Click(dlg.m_hWnd, IDC_BTN_FIRST);
		})
		.WaitFor("the click is handled", [&]() { return dlg.m_log.size() >= 2; })
		.Do([&]() {
			logAfter = dlg.m_log;
			PressKey(dlg.m_hWnd, VK_ESCAPE);
		});
	EXPECT_EQ(IDCANCEL, dlg.DoModal());
	driver.ExpectCompleted();

	EXPECT_EQ(std::vector<std::string>{ "derived:ping" }, logDuring);
	EXPECT_EQ((std::vector<std::string>{ "derived:change", "derived:first" }), logAfter);
	ExpectNoBoxes(catcher);
}

// An exchange of a window that begins inside another exchange of the same window
// is refused and reported as a failed assertion; the outer one goes on as if it
// had not been tried. An exchange of another window inside one is fine.
TEST_F(DataExchangeTest, AnExchangeDoesNotNestInsideOneOfTheSameWindow)
{
	enum Inner { SAME_WINDOW, OTHER_WINDOW, SAME_WINDOW_DURING_PROMPT };
	struct Case
	{
		const char* pszName;
		Inner inner;
		const wchar_t* intText;
		BOOL bOuter;
		BOOL bInner;
		std::vector<std::wstring> boxes; // texts, or their beginnings
	} const cases[] = {
		{ "the same window, from its exchange", SAME_WINDOW, L"10", TRUE, FALSE, { L"Assertion failed:" } },
		{ "another window", OTHER_WINDOW, L"10", TRUE, TRUE, {} },
		{ "the same window, from a tick during the prompt", SAME_WINDOW_DURING_PROMPT, L"abc", FALSE, FALSE,
		  { kPromptInt, L"Assertion failed:" } },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.pszName);
		CLayerDlg dlg;
		CProbeWnd other;
		ASSERT_TRUE(other.CreateProbe());
		std::vector<BOOL> inner;
		bool bTried = false;
		InitialisedBoxes shown;
		MessageBoxCatcher catcher([&](const CaughtBox& box) {
			if (c.inner == SAME_WINDOW_DURING_PROMPT && box.strText == kPromptInt)
				dlg.SendMessage(WM_TIMER, ID_TIMER_EXCHANGE); // a tick while the prompt is open
		});
		BOOL bOuter = -1, bAfter = -1;
		int nExchangesOfOuter = 0;
		std::wstring intTextAfter;
		size_t nBoxesOfOuter = 0;
		ModalDriver driver({ &dlg });
		driver.WaitFor("the dialog is shown", [&]() { return dlg.IsWindowVisible() != FALSE; })
			.Do([&]() {
				HWND hInt = ::GetDlgItem(dlg.m_hWnd, IDC_EDIT_INT);
				SetText(hInt, c.intText);
				// Once only, so that an exchange that does nest cannot recurse.
				if (c.inner == SAME_WINDOW || c.inner == OTHER_WINDOW)
				{
					dlg.m_onExchange = [&]() {
						if (bTried)
							return;
						bTried = true;
						inner.push_back(c.inner == SAME_WINDOW ? dlg.UpdateData(FALSE) : other.UpdateData(TRUE));
					};
				}
				dlg.m_bExchangeOnTimer = c.inner == SAME_WINDOW_DURING_PROMPT;
				const int nExchangesBefore = dlg.m_nExchanges;
				bOuter = dlg.UpdateData(TRUE);
				nExchangesOfOuter = dlg.m_nExchanges - nExchangesBefore;
				nBoxesOfOuter = catcher.Boxes().size();
				intTextAfter = TextOf(hInt);
				dlg.m_onExchange = nullptr;
				dlg.m_bExchangeOnTimer = false;
				SetText(hInt, L"10");
				bAfter = dlg.UpdateData(FALSE); // nothing is left under way
				PressKey(dlg.m_hWnd, VK_ESCAPE);
			});
		EXPECT_EQ(IDCANCEL, dlg.DoModal());
		driver.ExpectCompleted();

		for (BOOL b : dlg.m_nestedResults)
			inner.push_back(b);
		EXPECT_EQ(c.bOuter, bOuter);
		EXPECT_EQ(std::vector<BOOL>{ c.bInner }, inner);
		EXPECT_EQ(1, nExchangesOfOuter) << "the refused exchange did not run";
		if (c.inner == OTHER_WINDOW)
		{
			EXPECT_EQ(1, other.m_nExchanges);
		}
		EXPECT_EQ(std::wstring(c.intText), intTextAfter) << "the refused exchange wrote nothing";
		EXPECT_TRUE(bAfter);
		ASSERT_EQ(c.boxes.size(), nBoxesOfOuter);
		ASSERT_EQ(c.boxes.size(), catcher.Boxes().size()) << "nothing after the outer exchange";
		// A box opened inside another one's activation is initialised first.
		ASSERT_EQ(c.boxes.size(), shown.Boxes().size());
		for (const std::wstring& expected : c.boxes)
		{
			auto it = std::find_if(shown.Boxes().begin(), shown.Boxes().end(),
				[&](const InitialisedBoxes::Box& box) { return StartsWith(box.strText, expected); });
			ASSERT_NE(shown.Boxes().end(), it) << "no box " << testing::PrintToString(expected);
			if (StartsWith(expected, L"Assertion failed:"))
			{
				EXPECT_EQ(BoxIcon::Error, it->icon);
			}
		}
		other.DestroyWindow();
	}
}
