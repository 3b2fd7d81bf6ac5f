// appcore.cpp - the application object, module initialisation and message boxes.
#include <afxwin.h>

#include <stdlib.h>
#include <string.h>

// Each module links its own copy of the framework, so these are the module's own.
static CWinApp* afxCurrentWinApp = NULL;
static HINSTANCE afxCurrentInstanceHandle = NULL;
static HINSTANCE afxCurrentResourceHandle = NULL;

/////////////////////////////////////////////////////////////////////////////
// Message maps of the framework's classes

const AFX_MSGMAP* PASCAL CCmdTarget::GetThisMessageMap()
{
	static const AFX_MSGMAP_ENTRY _messageEntries[] =
	{
		{ 0, 0, 0, 0, AfxSig_end, (AFX_PMSG)0 }
	};
	static const AFX_MSGMAP messageMap = { NULL, &_messageEntries[0] };
	return &messageMap;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
	return GetThisMessageMap();
}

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
	m_pszAppName = m_pszExeName = NULL;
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

	// The file name of the module, without folder and extension.
	char szPath[MAX_PATH] = "";
	::GetModuleFileNameA(m_hInstance, szPath, MAX_PATH);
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

// The window that a message box of this thread belongs to: the active window or
// the popup it opened last; NULL when the thread has no active window.
static HWND GetSafeOwner()
{
	HWND hWnd = ::GetActiveWindow();
	while (hWnd != NULL && (::GetWindowLongA(hWnd, GWL_STYLE) & WS_CHILD))
		hWnd = ::GetParent(hWnd);
	if (hWnd != NULL)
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
	return ::MessageBoxA(GetSafeOwner(), lpszPrompt, lpszCaption, nType);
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
