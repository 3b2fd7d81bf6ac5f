// appcore.cpp - the application object, module initialisation and message boxes.
#include "afximpl.h"

#include <stdlib.h>
#include <string.h>

#include <string>

// Each module links its own copy of the framework, so these are the module's own.
static CWinApp* afxCurrentWinApp = NULL;
static HINSTANCE afxCurrentInstanceHandle = NULL;
static HINSTANCE afxCurrentResourceHandle = NULL;

/////////////////////////////////////////////////////////////////////////////
// Message maps of the framework's classes

BEGIN_MESSAGE_MAP(CWinThread, CCmdTarget)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
END_MESSAGE_MAP()

/////////////////////////////////////////////////////////////////////////////
// CWinThread

BOOL CWinThread::InitInstance()
{
	return FALSE;
}

int CWinThread::Run()
{
	MSG msg;
	while (::GetMessageA(&msg, NULL, 0, 0))
	{
		::TranslateMessage(&msg);
		::DispatchMessageA(&msg);
	}
	return ExitInstance();
}

int CWinThread::ExitInstance()
{
	return 0;
}

/////////////////////////////////////////////////////////////////////////////
// CWinApp

CWinApp::CWinApp(LPCTSTR lpszAppName)
{
	if (lpszAppName != NULL)
		m_pszAppName = _strdup(lpszAppName);
	afxCurrentWinApp = this;
}

CWinApp::~CWinApp()
{
	free(const_cast<LPTSTR>(m_pszAppName));
	free(const_cast<LPTSTR>(m_pszExeName));
	free(const_cast<LPTSTR>(m_pszHelpFilePath));
	m_pszAppName = m_pszExeName = m_pszHelpFilePath = NULL;
	if (afxCurrentWinApp == this)
		afxCurrentWinApp = NULL;
}

BOOL CWinApp::InitInstance()
{
	return TRUE;
}

int CWinApp::ExitInstance()
{
	return 0;
}

void CWinApp::SetCurrentHandles()
{
	m_hInstance = afxCurrentInstanceHandle;

	// The file name of the module, without folder and extension; the help file
	// beside it.
	char szPath[MAX_PATH] = "";
	::GetModuleFileNameA(m_hInstance, szPath, MAX_PATH);
	if (m_pszHelpFilePath == NULL)
	{
		char szHelp[MAX_PATH + 4];
		strcpy(szHelp, szPath);
		char* pszDot = strrchr(szHelp, '.');
		char* pszSlash = strrchr(szHelp, '\\');
		if (pszDot != NULL && (pszSlash == NULL || pszDot > pszSlash))
			*pszDot = '\0';
		strcat(szHelp, ".HLP");
		m_pszHelpFilePath = _strdup(szHelp);
	}
	char* pszName = szPath;
	for (char* p = szPath; *p != '\0'; p = ::CharNextA(p))
	{
		if (*p == '\\' || *p == '/' || *p == ':')
			pszName = p + 1;
	}
	char* pszExtension = strrchr(pszName, '.');
	if (pszExtension != NULL)
		*pszExtension = '\0';

	if (m_pszExeName == NULL)
		m_pszExeName = _strdup(pszName);

	if (m_pszAppName == NULL)
	{
		char szTitle[256];
		if (::LoadStringA(afxCurrentResourceHandle, AFX_IDS_APP_TITLE, szTitle, sizeof(szTitle)) > 0)
			m_pszAppName = _strdup(szTitle);
		else
			m_pszAppName = _strdup(m_pszExeName);
	}
}

HWND AFXAPI AfxGetSafeOwner(HWND hParent)
{
	HWND hWnd = hParent;
	if (hWnd == NULL)
	{
		CWnd* pMainWnd = AfxGetMainWnd();
		hWnd = pMainWnd != NULL && pMainWnd->m_hWnd != NULL ? pMainWnd->m_hWnd : ::GetActiveWindow();
	}
	while (hWnd != NULL && (::GetWindowLongA(hWnd, GWL_STYLE) & WS_CHILD))
		hWnd = ::GetParent(hWnd);
	if (hParent == NULL && hWnd != NULL)
		hWnd = ::GetLastActivePopup(hWnd);
	return hWnd;
}

// Applies the framework's default icon and captions the box with the application
// name, or with the module's file name where the module has no application object.
static int ShowAppMessageBox(CWinApp* pApp, LPCTSTR lpszPrompt, UINT nType)
{
	if ((nType & MB_ICONMASK) == 0)
	{
		switch (nType & MB_TYPEMASK)
		{
		case MB_OK:
		case MB_OKCANCEL:
			nType |= MB_ICONEXCLAMATION;
			break;
		case MB_YESNO:
		case MB_YESNOCANCEL:
			nType |= MB_ICONQUESTION;
			break;
		}
	}

	char szModule[MAX_PATH] = "";
	LPCTSTR lpszCaption = pApp != NULL ? pApp->m_pszAppName : NULL;
	if (lpszCaption == NULL)
	{
		::GetModuleFileNameA(afxCurrentInstanceHandle, szModule, MAX_PATH);
		lpszCaption = szModule;
	}
	AfxCancelMouseTracking();
	return ::MessageBoxA(AfxGetSafeOwner(NULL), lpszPrompt, lpszCaption, nType);
}

int CWinApp::DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT /*nIDPrompt*/)
{
	return ShowAppMessageBox(this, lpszPrompt, nType);
}

/////////////////////////////////////////////////////////////////////////////
// Global functions

CWinApp* AFXAPI AfxGetApp()
{
	return afxCurrentWinApp;
}

CWinThread* AFXAPI AfxGetThread()
{
	return afxCurrentWinApp;
}

CWnd* AFXAPI AfxGetMainWnd()
{
	CWinThread* pThread = AfxGetThread();
	return pThread != NULL ? pThread->m_pMainWnd : NULL;
}

LPCTSTR AFXAPI AfxGetAppName()
{
	return afxCurrentWinApp != NULL ? afxCurrentWinApp->m_pszAppName : NULL;
}

HINSTANCE AFXAPI AfxGetInstanceHandle()
{
	return afxCurrentInstanceHandle;
}

HINSTANCE AFXAPI AfxGetResourceHandle()
{
	return afxCurrentResourceHandle;
}

BOOL AFXAPI AfxWinInit(HINSTANCE hInstance, HINSTANCE /*hPrevInstance*/, LPTSTR /*lpCmdLine*/, int /*nCmdShow*/)
{
	afxCurrentInstanceHandle = hInstance;
	afxCurrentResourceHandle = hInstance;

	CWinApp* pApp = AfxGetApp();
	if (pApp != NULL)
		pApp->SetCurrentHandles();
	return TRUE;
}

int AFXAPI AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT nIDHelp)
{
	CWinApp* pApp = AfxGetApp();
	if (pApp != NULL)
		return pApp->DoMessageBox(lpszText, nType, nIDHelp);
	return ShowAppMessageBox(NULL, lpszText, nType);
}

int AFXAPI AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp)
{
	CString strPrompt;
	strPrompt.LoadString(nIDPrompt);
	return AfxMessageBox(strPrompt, nType, nIDHelp == (UINT)-1 ? nIDPrompt : nIDHelp);
}

void AFXAPI AfxFormatString2(CString& rString, UINT nIDS, LPCTSTR lpsz1, LPCTSTR lpsz2)
{
	CString strFormat;
	strFormat.LoadString(nIDS);
	std::string strResult;
	for (LPCSTR p = strFormat; *p != '\0'; p++)
	{
		if (p[0] == '%' && (p[1] == '1' || p[1] == '2'))
		{
			strResult += p[1] == '1' ? lpsz1 : lpsz2;
			p++;
		}
		else
		{
			strResult += *p;
		}
	}
	rString = strResult.c_str();
}
