// wincore.cpp - CWnd: the window procedure of the framework's windows, the
// dispatch of their messages through message maps, and the data exchange.
#include "afximpl.h"

#include <string.h>

#include <algorithm>
#include <vector>

namespace {

// The state of the user-interface thread.
MSG afxLastSentMsg;                  // the message being handled, for Default
int afxWndProcDepth;                 // AfxWndProc calls under way
std::vector<HWND> afxDataExchanges;  // windows whose data exchange is under way, innermost last

bool IsExchangeUnderWay(HWND hWnd)
{
	return std::find(afxDataExchanges.begin(), afxDataExchanges.end(), hWnd) != afxDataExchanges.end();
}

// Marks a window's data exchange as under way for as long as it lives.
class CExchangeUnderWay
{
public:
	explicit CExchangeUnderWay(HWND hWnd) { afxDataExchanges.push_back(hWnd); }
	~CExchangeUnderWay() { afxDataExchanges.pop_back(); }
};

// A message-map handler as the entry's signature gives it.
union MessageMapFunctions
{
	AFX_PMSG pfn;
	void (AFX_MSG_CALL CWnd::*pfn_vv)(void);
	void (AFX_MSG_CALL CWnd::*pfn_vwl)(UINT, LPARAM);
	HANDLE (AFX_MSG_CALL CWnd::*pfn_hv)(void);
	HBRUSH (AFX_MSG_CALL CWnd::*pfn_hDWw)(CDC*, CWnd*, UINT);
	void (AFX_MSG_CALL CWnd::*pfn_v_up_v)(UINT_PTR);
	void (AFX_MSG_CALL CWnd::*pfn_vwwW)(UINT, UINT, CScrollBar*);
	LRESULT (AFX_MSG_CALL CWnd::*pfn_lwl)(WPARAM, LPARAM);
};

} // namespace

/////////////////////////////////////////////////////////////////////////////
// The window procedure

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
	CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
	if (pWnd == NULL)
		return ::DefWindowProcA(hWnd, nMsg, wParam, lParam);

	const MSG oldMsg = afxLastSentMsg;
	afxLastSentMsg.hwnd = hWnd;
	afxLastSentMsg.message = nMsg;
	afxLastSentMsg.wParam = wParam;
	afxLastSentMsg.lParam = lParam;
	afxWndProcDepth++;

	const LRESULT lResult = pWnd->WindowProc(nMsg, wParam, lParam);

	afxWndProcDepth--;
	afxLastSentMsg = oldMsg;
	// Temporary objects live until the thread's outermost message has been handled.
	if (afxWndProcDepth == 0)
		AfxDeleteTempMaps();
	return lResult;
}

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
	ON_WM_NCDESTROY()
END_MESSAGE_MAP()

CWnd::~CWnd()
{
	if (m_hWnd != NULL && FromHandlePermanent(m_hWnd) == this)
		DestroyWindow();

	// A main window object that goes without its window having been destroyed
	// through it (a dialog that could not be created, say) leaves no pointer behind.
	CWinThread* pThread = AfxGetThread();
	if (pThread != NULL && pThread->m_pMainWnd == this)
		pThread->m_pMainWnd = NULL;
}

BOOL CWnd::SubclassWindow(HWND hWnd)
{
	if (!Attach(hWnd))
		return FALSE;
	WNDPROC pfnOld = reinterpret_cast<WNDPROC>(::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AfxWndProc)));
	ASSERT(pfnOld != AfxWndProc);
	m_pfnSuper = pfnOld != AfxWndProc ? pfnOld : NULL;
	return TRUE;
}

BOOL CWnd::DestroyWindow()
{
	if (m_hWnd == NULL)
		return FALSE;
	const BOOL bResult = ::DestroyWindow(m_hWnd);
	// A window that sent its WM_NCDESTROY past this object is detached here.
	if (m_hWnd != NULL && !::IsWindow(m_hWnd))
		Detach();
	return bResult;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
	LRESULT lResult = 0;
	if (!OnWndMsg(message, wParam, lParam, &lResult))
		lResult = DefWindowProc(message, wParam, lParam);
	return lResult;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
	if (m_pfnSuper != NULL)
		return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
	return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default()
{
	return DefWindowProc(afxLastSentMsg.message, afxLastSentMsg.wParam, afxLastSentMsg.lParam);
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
	if (message == WM_COMMAND)
	{
		if (!OnCommand(wParam, lParam))
			return FALSE;
		*pResult = 1;
		return TRUE;
	}

	// The colour messages of the controls reach one handler, with the kind of control.
	UINT nCtlType = 0;
	if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC)
	{
		nCtlType = message - WM_CTLCOLORMSGBOX;
		message = WM_CTLCOLOR;
	}

	const AFX_MSGMAP_ENTRY* lpEntry = NULL;
	for (const AFX_MSGMAP* pMap = GetMessageMap(); pMap != NULL && lpEntry == NULL;
	     pMap = pMap->pfnGetBaseMap != NULL ? pMap->pfnGetBaseMap() : NULL)
	{
		lpEntry = AfxFindMessageEntry(pMap->lpEntries, message, 0, 0);
	}
	if (lpEntry == NULL)
		return FALSE;

	MessageMapFunctions mmf;
	mmf.pfn = lpEntry->pfn;
	LRESULT lResult = 0;
	switch (lpEntry->nSig)
	{
	case AfxSig_vv:
		(this->*mmf.pfn_vv)();
		break;
	case AfxSig_vwl:
		(this->*mmf.pfn_vwl)(static_cast<UINT>(wParam), lParam);
		break;
	case AfxSig_hv:
		lResult = reinterpret_cast<LRESULT>((this->*mmf.pfn_hv)());
		break;
	case AfxSig_hDWw:
		lResult = reinterpret_cast<LRESULT>((this->*mmf.pfn_hDWw)(
			CDC::FromHandle(reinterpret_cast<HDC>(wParam)), FromHandle(reinterpret_cast<HWND>(lParam)), nCtlType));
		break;
	case AfxSig_v_up_v:
		(this->*mmf.pfn_v_up_v)(static_cast<UINT_PTR>(wParam));
		break;
	case AfxSig_vwwW:
		(this->*mmf.pfn_vwwW)(LOWORD(wParam), HIWORD(wParam),
			static_cast<CScrollBar*>(FromHandle(reinterpret_cast<HWND>(lParam))));
		break;
	case AfxSig_lwl:
		lResult = (this->*mmf.pfn_lwl)(wParam, lParam);
		break;
	default:
		return FALSE;
	}
	*pResult = lResult;
	return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
	const UINT nID = LOWORD(wParam);
	const HWND hWndCtrl = reinterpret_cast<HWND>(lParam);
	int nCode = HIWORD(wParam);
	if (nID == 0)
		return FALSE;
	if (hWndCtrl == NULL)
		nCode = CN_COMMAND; // a menu item or an accelerator
	else if (IsExchangeUnderWay(m_hWnd))
		return TRUE; // notifications caused by the data exchange itself are not handled
	return OnCmdMsg(nID, nCode, NULL, NULL);
}

void CWnd::PostNcDestroy()
{
}

void CWnd::OnNcDestroy()
{
	// The thread's main window is gone: its message loop ends.
	CWinThread* pThread = AfxGetThread();
	if (pThread != NULL && pThread->m_pMainWnd == this)
	{
		pThread->m_pMainWnd = NULL;
		::PostQuitMessage(0);
	}

	// The window's own procedure has the last word; then the object lets go of it.
	WNDPROC pfnWndProc = reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(m_hWnd, GWLP_WNDPROC));
	Default();
	if (m_pfnSuper != NULL && reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(m_hWnd, GWLP_WNDPROC)) == pfnWndProc)
		::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
	Detach();
	PostNcDestroy();
}

void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnPaint() { Default(); }
HCURSOR CWnd::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(Default()); }
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) { return reinterpret_cast<HBRUSH>(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) { Default(); }

/////////////////////////////////////////////////////////////////////////////
// Modal boxes and the mouse

void AFXAPI AfxCancelMouseTracking()
{
	HWND hWndCapture = ::GetCapture();
	if (hWndCapture == NULL)
		return;
	// Windows sends this itself as a modal box disables its owner, and its controls
	// end their tracking on it; Wine sends it only where the owner was enabled.
	::SendMessageA(hWndCapture, WM_CANCELMODE, 0, 0);

	// Wine's scroll bar control only lets go of the mouse on WM_CANCELMODE, and
	// its auto-repeat goes on stepping after the box; the release that its
	// tracking waits for ends it, with its SB_ENDSCROLL as on Windows.
	char szClass[16] = "";
	::GetClassNameA(hWndCapture, szClass, sizeof(szClass));
	if (_stricmp(szClass, "ScrollBar") == 0)
	{
		POINT pt = {};
		::GetCursorPos(&pt);
		::ScreenToClient(hWndCapture, &pt);
		::SendMessageA(hWndCapture, WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
	}
}

/////////////////////////////////////////////////////////////////////////////
// Data exchange

void CWnd::DoDataExchange(CDataExchange*)
{
}

BOOL CWnd::UpdateData(BOOL bSaveAndValidate)
{
	ASSERT(::IsWindow(m_hWnd));
	// An exchange that begins inside another exchange of this window (from a
	// message handled while the outer one shows a prompt, say) would change the
	// members and controls that the outer one is working on: a programming error.
	ASSERT(!IsExchangeUnderWay(m_hWnd));
	if (IsExchangeUnderWay(m_hWnd))
		return FALSE;

	CDataExchange dx(this, bSaveAndValidate);
	CExchangeUnderWay underWay(m_hWnd);
	try
	{
		DoDataExchange(&dx);
	}
	catch (const CUserException&)
	{
		// A refused field: its prompt has been shown and the focus put on it.
		return FALSE;
	}
	return TRUE;
}

/////////////////////////////////////////////////////////////////////////////
// Members that are one call of the platform each

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
	return ::SendMessageA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
	return ::PostMessageA(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam)
{
	return ::SendDlgItemMessageA(m_hWnd, nID, message, wParam, lParam);
}

void CWnd::SetWindowText(LPCTSTR lpszString)
{
	::SetWindowTextA(m_hWnd, lpszString);
}

int CWnd::GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const
{
	return ::GetWindowTextA(m_hWnd, lpszStringBuf, nMaxCount);
}

void CWnd::GetWindowText(CString& rString) const
{
	const int nLength = ::GetWindowTextLengthA(m_hWnd);
	::GetWindowTextA(m_hWnd, rString.GetBufferSetLength(nLength), nLength + 1);
	rString.ReleaseBuffer();
}

int CWnd::GetWindowTextLength() const
{
	return ::GetWindowTextLengthA(m_hWnd);
}

CWnd* CWnd::GetDlgItem(int nID) const
{
	return FromHandle(::GetDlgItem(m_hWnd, nID));
}

void CWnd::GetDlgItem(int nID, HWND* phWnd) const
{
	*phWnd = ::GetDlgItem(m_hWnd, nID);
}

int CWnd::GetDlgCtrlID() const
{
	return ::GetDlgCtrlID(m_hWnd);
}

void CWnd::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned)
{
	::SetDlgItemInt(m_hWnd, nID, nValue, bSigned);
}

UINT CWnd::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const
{
	return ::GetDlgItemInt(m_hWnd, nID, lpTrans, bSigned);
}

void CWnd::SetDlgItemText(int nID, LPCTSTR lpszString)
{
	::SetDlgItemTextA(m_hWnd, nID, lpszString);
}

int CWnd::GetDlgItemText(int nID, CString& rString) const
{
	rString.Empty();
	HWND hWndItem = ::GetDlgItem(m_hWnd, nID);
	if (hWndItem != NULL)
		FromHandle(hWndItem)->GetWindowText(rString);
	return rString.GetLength();
}

UINT CWnd::IsDlgButtonChecked(int nIDButton) const
{
	return ::IsDlgButtonChecked(m_hWnd, nIDButton);
}

void CWnd::CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton)
{
	::CheckRadioButton(m_hWnd, nIDFirstButton, nIDLastButton, nIDCheckButton);
}

CWnd* CWnd::GetParent() const
{
	return FromHandle(::GetParent(m_hWnd));
}

BOOL CWnd::IsIconic() const
{
	return ::IsIconic(m_hWnd);
}

BOOL CWnd::IsWindowVisible() const
{
	return ::IsWindowVisible(m_hWnd);
}

BOOL CWnd::ShowWindow(int nCmdShow)
{
	return ::ShowWindow(m_hWnd, nCmdShow);
}

BOOL CWnd::EnableWindow(BOOL bEnable)
{
	return ::EnableWindow(m_hWnd, bEnable);
}

BOOL CWnd::IsWindowEnabled() const
{
	return ::IsWindowEnabled(m_hWnd);
}

void CWnd::GetClientRect(LPRECT lpRect) const
{
	::GetClientRect(m_hWnd, lpRect);
}

CWnd* CWnd::SetFocus()
{
	return FromHandle(::SetFocus(m_hWnd));
}

CWnd* PASCAL CWnd::GetFocus()
{
	return FromHandle(::GetFocus());
}

CWnd* PASCAL CWnd::GetCapture()
{
	return FromHandle(::GetCapture());
}

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon)
{
	return reinterpret_cast<HICON>(SendMessage(WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(hIcon)));
}

CMenu* CWnd::GetSystemMenu(BOOL bRevert) const
{
	return CMenu::FromHandle(::GetSystemMenu(m_hWnd, bRevert));
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, void (CALLBACK* lpfnTimer)(HWND, UINT, UINT_PTR, DWORD))
{
	return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent)
{
	return ::KillTimer(m_hWnd, nIDEvent);
}

int CWnd::MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType)
{
	if (lpszCaption == NULL)
		lpszCaption = AfxGetAppName();
	AfxCancelMouseTracking();
	return ::MessageBoxA(m_hWnd, lpszText, lpszCaption, nType);
}
