// dlgcore.cpp - CDialog: modal dialogs on templates of the module's resources.
#include "afximpl.h"

#include <string.h>

namespace {

// The dialog whose window is being created; its first message attaches it.
CDialog* afxDlgInit = NULL;

// The 16-bit-era codes of the add-string messages in dialog initialisation data.
const WORD WIN16_LB_ADDSTRING = 0x0401;
const WORD WIN16_CB_ADDSTRING = 0x0403;

bool IsEditControl(HWND hWnd)
{
	char szClass[8] = "";
	::GetClassNameA(hWnd, szClass, sizeof(szClass));
	return _stricmp(szClass, "Edit") == 0;
}

} // namespace

// The dialog procedure of every dialog of the framework. The window itself is
// subclassed with AfxWndProc, so the procedure sees only what the message maps
// leave, and answers nothing but WM_INITDIALOG.
static INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM, LPARAM)
{
	if (afxDlgInit != NULL && CWnd::FromHandlePermanent(hWnd) == NULL)
	{
		CDialog* pDlg = afxDlgInit;
		afxDlgInit = NULL;
		pDlg->SubclassWindow(hWnd);
	}
	if (message == WM_INITDIALOG)
	{
		CDialog* pDlg = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(hWnd));
		return pDlg != NULL ? pDlg->OnInitDialog() : TRUE;
	}
	return FALSE;
}

BEGIN_MESSAGE_MAP(CDialog, CWnd)
	ON_COMMAND(IDOK,     &CDialog::OnOK)
	ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
	ON_MESSAGE(WM_INITDIALOG, &CDialog::HandleInitDialog)
END_MESSAGE_MAP()

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
	: m_lpszTemplateName(MAKEINTRESOURCE(nIDTemplate)), m_nIDHelp(nIDTemplate), m_pParentWnd(pParentWnd)
{
}

CDialog::CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd)
	: m_lpszTemplateName(lpszTemplateName), m_pParentWnd(pParentWnd)
{
}

INT_PTR CDialog::DoModal()
{
	HINSTANCE hInst = AfxGetResourceHandle();
	HRSRC hResource = ::FindResourceA(hInst, m_lpszTemplateName, RT_DIALOG);
	HGLOBAL hTemplate = hResource != NULL ? ::LoadResource(hInst, hResource) : NULL;
	LPCDLGTEMPLATEA lpTemplate = hTemplate != NULL ? static_cast<LPCDLGTEMPLATEA>(::LockResource(hTemplate)) : NULL;
	if (lpTemplate == NULL)
		return -1;

	AfxCancelMouseTracking();

	// The owner takes no input while the dialog runs.
	HWND hWndParent = AfxGetSafeOwner(m_pParentWnd != NULL ? m_pParentWnd->m_hWnd : NULL);
	BOOL bEnableParent = FALSE;
	if (hWndParent != NULL && ::IsWindowEnabled(hWndParent))
	{
		::EnableWindow(hWndParent, FALSE);
		bEnableParent = TRUE;
	}

	m_nModalResult = -1;
	m_bContinueModal = TRUE;
	afxDlgInit = this;
	HWND hWnd = ::CreateDialogIndirectParamA(AfxGetInstanceHandle(), lpTemplate, hWndParent, AfxDlgProc, 0);
	afxDlgInit = NULL;
	if (hWnd != NULL && m_hWnd == hWnd)
	{
		if (m_bContinueModal)
			RunModalLoop();
		// Hidden before the owner is enabled again.
		if (m_hWnd != NULL)
			::SetWindowPos(m_hWnd, NULL, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
	}
	else if (hWnd != NULL)
	{
		::DestroyWindow(hWnd);
	}

	if (bEnableParent)
		::EnableWindow(hWndParent, TRUE);
	if (hWndParent != NULL && ::GetActiveWindow() == m_hWnd)
		::SetActiveWindow(hWndParent);
	DestroyWindow();
	return m_nModalResult;
}

int CDialog::RunModalLoop()
{
	// A template without WS_VISIBLE shows itself once it has initialised.
	if (!IsWindowVisible())
	{
		ShowWindow(SW_SHOWNORMAL);
		::UpdateWindow(m_hWnd);
	}

	// The dialog manager of Windows makes the push button that receives the
	// initial focus the default one, so that Enter presses it; Wine's does that
	// only when the focus is moved to the button through WM_NEXTDLGCTL.
	HWND hWndFocus = ::GetFocus();
	if (hWndFocus != NULL && ::IsChild(m_hWnd, hWndFocus)
	    && (::SendMessageA(hWndFocus, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON))
	{
		SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(hWndFocus), TRUE);
	}

	MSG msg;
	while (m_bContinueModal)
	{
		if (!::GetMessageA(&msg, NULL, 0, 0))
		{
			// WM_QUIT: left for the loop outside.
			::PostQuitMessage(static_cast<int>(msg.wParam));
			break;
		}
		if (!PreTranslateMessage(&msg))
		{
			::TranslateMessage(&msg);
			::DispatchMessageA(&msg);
		}
	}
	return m_nModalResult;
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg)
{
	// Esc in a multi-line edit control ends the dialog, as anywhere else in it
	// (the control would otherwise keep the key).
	if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_ESCAPE || pMsg->wParam == VK_CANCEL)
	    && (::GetWindowLongA(pMsg->hwnd, GWL_STYLE) & ES_MULTILINE) && IsEditControl(pMsg->hwnd)
	    && ::IsChild(m_hWnd, pMsg->hwnd))
	{
		HWND hItem = ::GetDlgItem(m_hWnd, IDCANCEL);
		if (hItem == NULL || ::IsWindowEnabled(hItem))
		{
			SendMessage(WM_COMMAND, IDCANCEL, 0);
			return TRUE;
		}
	}

	// Keyboard and mouse input goes through the dialog manager (Tab, Enter, Esc...).
	if (pMsg->message < WM_KEYFIRST || pMsg->message > WM_MOUSELAST)
		return FALSE;
	return ::IsDialogMessageA(m_hWnd, pMsg);
}

void CDialog::EndDialog(int nResult)
{
	m_nModalResult = nResult;
	m_bContinueModal = FALSE;
	if (m_hWnd != NULL)
		::EndDialog(m_hWnd, nResult); // also wakes the loop
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM)
{
	// The dialog procedure calls OnInitDialog.
	return Default();
}

BOOL CDialog::OnInitDialog()
{
	if (!ExecuteDlgInit(m_lpszTemplateName) || !UpdateData(FALSE))
	{
		EndDialog(-1);
		return FALSE;
	}
	return TRUE;
}

void CDialog::OnOK()
{
	if (!UpdateData(TRUE))
		return; // the refused field has the focus
	EndDialog(IDOK);
}

void CDialog::OnCancel()
{
	EndDialog(IDCANCEL);
}

BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
	if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
		return TRUE;
	// Commands (numbers from 0x8000 below the system commands) that the dialog does
	// not handle go on to the thread's object, the application.
	if (nCode != CN_COMMAND || nID < 0x8000 || nID >= 0xF000)
		return FALSE;
	CWinThread* pThread = AfxGetThread();
	return pThread != NULL && pThread->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CDialog::ExecuteDlgInit(LPCTSTR lpszResourceName)
{
	HINSTANCE hInst = AfxGetResourceHandle();
	HRSRC hResource = lpszResourceName != NULL ? ::FindResourceA(hInst, lpszResourceName, RT_DLGINIT) : NULL;
	if (hResource == NULL)
		return TRUE;
	HGLOBAL hData = ::LoadResource(hInst, hResource);
	const BYTE* pData = hData != NULL ? static_cast<const BYTE*>(::LockResource(hData)) : NULL;
	if (pData == NULL)
		return FALSE;

	// Entries of control number (16 bits), message (16 bits), length of the data
	// (32 bits) and the data, here a zero-terminated text; a control number 0 ends
	// them. The fields are not aligned.
	const BYTE* pEnd = pData + ::SizeofResource(hInst, hResource);
	BOOL bSuccess = TRUE;
	while (pEnd - pData >= 2)
	{
		WORD nIDC, nMsg;
		DWORD dwLength;
		memcpy(&nIDC, pData, sizeof(nIDC));
		if (nIDC == 0)
			break;
		if (pEnd - pData < 8)
			return FALSE;
		memcpy(&nMsg, pData + 2, sizeof(nMsg));
		memcpy(&dwLength, pData + 4, sizeof(dwLength));
		pData += 8;
		if (dwLength > static_cast<DWORD>(pEnd - pData))
			return FALSE;

		const UINT nMessage = nMsg == WIN16_CB_ADDSTRING ? CB_ADDSTRING : nMsg == WIN16_LB_ADDSTRING ? LB_ADDSTRING : 0;
		if (nMessage != 0)
		{
			const CString strItem(reinterpret_cast<LPCSTR>(pData), static_cast<int>(strnlen(reinterpret_cast<LPCSTR>(pData), dwLength)));
			if (SendDlgItemMessage(nIDC, nMessage, 0, reinterpret_cast<LPARAM>(static_cast<LPCSTR>(strItem))) < 0)
				bSuccess = FALSE;
		}
		pData += dwLength;
	}
	return bSuccess;
}
