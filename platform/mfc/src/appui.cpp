// appui.cpp - the application object's icons and help.
#include <afxwin.h>

HICON CWinApp::LoadIcon(UINT nIDResource) const
{
	return ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(nIDResource));
}

void CWinApp::OnHelp()
{
	WinHelp(0, HELP_CONTENTS);
}

void CWinApp::WinHelp(DWORD_PTR dwData, UINT nCmd)
{
	CWnd* pMainWnd = AfxGetMainWnd();
	::WinHelpA(pMainWnd != NULL ? pMainWnd->m_hWnd : NULL, m_pszHelpFilePath, nCmd, dwData);
}
