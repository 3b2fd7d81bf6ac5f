// afxwin.h - command targets, message maps, threads, the application object and
// message boxes of the MFC subset.
#pragma once

#include <afx.h>

class CCmdTarget;

/////////////////////////////////////////////////////////////////////////////
// Message maps

// Signature of a handler in a message-map entry; the handler is stored as a
// member of CCmdTarget and called back as the signature says.
enum AfxSig
{
	AfxSig_end = 0, // [marks the end of a message map]
};

typedef void (CCmdTarget::*AFX_PMSG)(void);

struct AFX_MSGMAP_ENTRY
{
	UINT nMessage;   // windows message
	UINT nCode;      // control code or WM_NOTIFY code
	UINT nID;        // control ID (or 0 for windows messages)
	UINT nLastID;    // used for entries specifying a range of control IDs
	UINT_PTR nSig;   // signature type (AfxSig)
	AFX_PMSG pfn;    // routine to call (or special value)
};

struct AFX_MSGMAP
{
	const AFX_MSGMAP* (PASCAL* pfnGetBaseMap)();
	const AFX_MSGMAP_ENTRY* lpEntries;
};

#define DECLARE_MESSAGE_MAP() \
protected: \
	static const AFX_MSGMAP* PASCAL GetThisMessageMap(); \
	const AFX_MSGMAP* GetMessageMap() const override; \
public:

#define BEGIN_MESSAGE_MAP(theClass, baseClass) \
	const AFX_MSGMAP* theClass::GetMessageMap() const \
		{ return GetThisMessageMap(); } \
	const AFX_MSGMAP* PASCAL theClass::GetThisMessageMap() \
	{ \
		[[maybe_unused]] typedef theClass ThisClass; \
		typedef baseClass TheBaseClass; \
		static const AFX_MSGMAP_ENTRY _messageEntries[] = \
		{

#define END_MESSAGE_MAP() \
			{ 0, 0, 0, 0, AfxSig_end, (AFX_PMSG)0 } \
		}; \
		static const AFX_MSGMAP messageMap = \
			{ &TheBaseClass::GetThisMessageMap, &_messageEntries[0] }; \
		return &messageMap; \
	}

/////////////////////////////////////////////////////////////////////////////
// CCmdTarget: the root of every class that has a message map.

class CCmdTarget : public CObject
{
public:
	CCmdTarget() = default;

protected:
	static const AFX_MSGMAP* PASCAL GetThisMessageMap();
	virtual const AFX_MSGMAP* GetMessageMap() const;
};

/////////////////////////////////////////////////////////////////////////////
// CWinThread and CWinApp

class CWinThread : public CCmdTarget
{
public:
	CWinThread() = default;

	virtual BOOL InitInstance();
	virtual int ExitInstance();

	DECLARE_MESSAGE_MAP()
};

class CWinApp : public CWinThread
{
public:
	// lpszAppName NULL: the framework names the application at module initialisation,
	// after string AFX_IDS_APP_TITLE or else after the module's file name.
	explicit CWinApp(LPCTSTR lpszAppName = NULL);
	~CWinApp() override;

	HINSTANCE m_hInstance = NULL;
	LPCTSTR m_pszAppName = NULL; // name of the application, the caption of its message boxes
	LPCTSTR m_pszExeName = NULL; // file name of the module without extension

	BOOL InitInstance() override;
	int ExitInstance() override;

	// Shows a modal message box captioned with the application name. A box that
	// asks for no icon gets the exclamation icon (OK, OK/Cancel) or the question
	// icon (Yes/No, Yes/No/Cancel).
	virtual int DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT nIDPrompt);

	// Records the module's instance handle and derives the module's names.
	void SetCurrentHandles();

	DECLARE_MESSAGE_MAP()

private:
	CWinApp(const CWinApp&) = delete;
	CWinApp& operator=(const CWinApp&) = delete;
};

#define AFX_IDS_APP_TITLE 0xE000

/////////////////////////////////////////////////////////////////////////////
// Global functions

// The module's application object (NULL when the module has none).
CWinApp* AFXAPI AfxGetApp();

// Module initialisation: records the instance and resource handles and lets the
// application object take its names.
BOOL AFXAPI AfxWinInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow);

// A modal message box through the application object, owned by the active window.
int AFXAPI AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
