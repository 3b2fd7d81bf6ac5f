// afxwin.h - command targets, message maps, threads, the application object,
// windows, dialogs, controls, device contexts, menus and message boxes of the
// MFC subset.
#pragma once

#include <afx.h>
#include <afxres.h>

class CCmdTarget;
class CWnd;
class CDC;
class CMenu;
class CScrollBar;
class CDataExchange;
struct AFX_CMDHANDLERINFO;

#define afx_msg          // marks a message handler
#define AFX_MSG_CALL

/////////////////////////////////////////////////////////////////////////////
// Message maps

// Signature of a handler in a message-map entry; the handler is stored as a
// member of CCmdTarget and called back as the signature says.
enum AfxSig
{
	AfxSig_end = 0,   // [marks the end of a message map]

	AfxSigCmd_v,      // void (void): commands and control notifications
	AfxSig_vv,        // void (void)
	AfxSig_vwl,       // void (UINT, LPARAM)
	AfxSig_hv,        // HANDLE (void)
	AfxSig_hDWw,      // HBRUSH (CDC*, CWnd*, UINT)
	AfxSig_v_up_v,    // void (UINT_PTR)
	AfxSig_vwwW,      // void (UINT, UINT, CScrollBar*)
	AfxSig_lwl,       // LRESULT (WPARAM, LPARAM)
};

// The message that the framework's WM_CTLCOLORxxx messages are routed as.
#define WM_CTLCOLOR 0x0019

// The notification code of a command from a menu or an accelerator.
#define CN_COMMAND 0

typedef void (AFX_MSG_CALL CCmdTarget::*AFX_PMSG)(void);
typedef void (AFX_MSG_CALL CWnd::*AFX_PMSGW)(void);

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

// A map stores every handler as one type of member pointer: the casts between
// handler signatures are meant.
#define BEGIN_MESSAGE_MAP(theClass, baseClass) \
	_Pragma("GCC diagnostic push") \
	_Pragma("GCC diagnostic ignored \"-Wcast-function-type\"") \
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
	} \
	_Pragma("GCC diagnostic pop")

// Entries. A handler of a window message has the name and signature that the
// macro gives; it is a member of the class of the map (or of a base class).
#define AFX_MSGMAP_HANDLER(signature, handler) \
	(AFX_PMSG)(AFX_PMSGW)(static_cast<signature>(handler))

#define ON_COMMAND(id, memberFxn) \
	{ WM_COMMAND, CN_COMMAND, (WORD)id, (WORD)id, AfxSigCmd_v, static_cast<AFX_PMSG>(memberFxn) },
#define ON_CONTROL(wNotifyCode, id, memberFxn) \
	{ WM_COMMAND, (WORD)wNotifyCode, (WORD)id, (WORD)id, AfxSigCmd_v, static_cast<AFX_PMSG>(memberFxn) },
#define ON_BN_CLICKED(id, memberFxn)     ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn)  ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_MESSAGE(message, memberFxn) \
	{ message, 0, 0, 0, AfxSig_lwl, AFX_MSGMAP_HANDLER(LRESULT (AFX_MSG_CALL CWnd::*)(WPARAM, LPARAM), memberFxn) },

#define ON_WM_SYSCOMMAND() \
	{ WM_SYSCOMMAND, 0, 0, 0, AfxSig_vwl, AFX_MSGMAP_HANDLER(void (AFX_MSG_CALL CWnd::*)(UINT, LPARAM), &ThisClass::OnSysCommand) },
#define ON_WM_PAINT() \
	{ WM_PAINT, 0, 0, 0, AfxSig_vv, AFX_MSGMAP_HANDLER(void (AFX_MSG_CALL CWnd::*)(void), &ThisClass::OnPaint) },
#define ON_WM_QUERYDRAGICON() \
	{ WM_QUERYDRAGICON, 0, 0, 0, AfxSig_hv, AFX_MSGMAP_HANDLER(HCURSOR (AFX_MSG_CALL CWnd::*)(void), &ThisClass::OnQueryDragIcon) },
#define ON_WM_CTLCOLOR() \
	{ WM_CTLCOLOR, 0, 0, 0, AfxSig_hDWw, AFX_MSGMAP_HANDLER(HBRUSH (AFX_MSG_CALL CWnd::*)(CDC*, CWnd*, UINT), &ThisClass::OnCtlColor) },
#define ON_WM_DESTROY() \
	{ WM_DESTROY, 0, 0, 0, AfxSig_vv, AFX_MSGMAP_HANDLER(void (AFX_MSG_CALL CWnd::*)(void), &ThisClass::OnDestroy) },
#define ON_WM_NCDESTROY() \
	{ WM_NCDESTROY, 0, 0, 0, AfxSig_vv, AFX_MSGMAP_HANDLER(void (AFX_MSG_CALL CWnd::*)(void), &ThisClass::OnNcDestroy) },
#define ON_WM_TIMER() \
	{ WM_TIMER, 0, 0, 0, AfxSig_v_up_v, AFX_MSGMAP_HANDLER(void (AFX_MSG_CALL CWnd::*)(UINT_PTR), &ThisClass::OnTimer) },
#define ON_WM_HSCROLL() \
	{ WM_HSCROLL, 0, 0, 0, AfxSig_vwwW, AFX_MSGMAP_HANDLER(void (AFX_MSG_CALL CWnd::*)(UINT, UINT, CScrollBar*), &ThisClass::OnHScroll) },
#define ON_WM_VSCROLL() \
	{ WM_VSCROLL, 0, 0, 0, AfxSig_vwwW, AFX_MSGMAP_HANDLER(void (AFX_MSG_CALL CWnd::*)(UINT, UINT, CScrollBar*), &ThisClass::OnVScroll) },

/////////////////////////////////////////////////////////////////////////////
// CCmdTarget: the root of every class that has a message map.

class CCmdTarget : public CObject
{
public:
	CCmdTarget() = default;

	// Routes a command (nCode CN_COMMAND) or a control notification (the control's
	// code) with number nID to this object's handler; FALSE when it has none.
	virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

protected:
	static const AFX_MSGMAP* PASCAL GetThisMessageMap();
	virtual const AFX_MSGMAP* GetMessageMap() const;
};

// The first entry of lpEntry's map for that message, code and number, or NULL.
const AFX_MSGMAP_ENTRY* AFXAPI AfxFindMessageEntry(const AFX_MSGMAP_ENTRY* lpEntry, UINT nMsg, UINT nCode, UINT nID);

/////////////////////////////////////////////////////////////////////////////
// CWinThread and CWinApp

class CWinThread : public CCmdTarget
{
public:
	CWinThread() = default;

	// The thread's main window; cleared when that window is destroyed.
	CWnd* m_pMainWnd = NULL;

	virtual BOOL InitInstance();
	// The thread's message loop, until WM_QUIT; returns ExitInstance's result.
	virtual int Run();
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
	LPCTSTR m_pszAppName = NULL;      // name of the application, the caption of its message boxes
	LPCTSTR m_pszExeName = NULL;      // file name of the module without extension
	LPCTSTR m_pszHelpFilePath = NULL; // the module's path with the extension .HLP

	BOOL InitInstance() override;
	int ExitInstance() override;

	// The icon resource nIDResource of the module (the shared copy).
	HICON LoadIcon(UINT nIDResource) const;

	// The framework's help command: the application's help file, at its contents.
	afx_msg void OnHelp();
	void WinHelp(DWORD_PTR dwData, UINT nCmd = HELP_CONTEXT);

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

/////////////////////////////////////////////////////////////////////////////
// CWnd: a window of the thread, attached to its handle.
//
// Windows that the framework created or subclassed are in the thread's permanent
// map: their messages go through AfxWndProc to the object's message map, and what
// the map does not handle goes to the window's own procedure (DefWindowProc). For
// any other handle, FromHandle gives a temporary object, valid until the thread's
// outermost message has been handled.

class CWnd : public CCmdTarget
{
public:
	CWnd() = default;
	~CWnd() override;

	HWND m_hWnd = NULL;

	HWND GetSafeHwnd() const { return m_hWnd; }
	operator HWND() const { return m_hWnd; }

	static CWnd* PASCAL FromHandle(HWND hWnd);
	static CWnd* PASCAL FromHandlePermanent(HWND hWnd);

	BOOL Attach(HWND hWndNew);
	HWND Detach();
	// Attaches the object to hWnd and routes the window's messages through it.
	BOOL SubclassWindow(HWND hWnd);

	virtual BOOL DestroyWindow();

	// Messages
	LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
	BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
	LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

	// Texts and controls
	void SetWindowText(LPCTSTR lpszString);
	int GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const;
	void GetWindowText(CString& rString) const;
	int GetWindowTextLength() const;
	CWnd* GetDlgItem(int nID) const;
	void GetDlgItem(int nID, HWND* phWnd) const;
	int GetDlgCtrlID() const;
	void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE);
	UINT GetDlgItemInt(int nID, BOOL* lpTrans = NULL, BOOL bSigned = TRUE) const;
	void SetDlgItemText(int nID, LPCTSTR lpszString);
	int GetDlgItemText(int nID, CString& rString) const;
	UINT IsDlgButtonChecked(int nIDButton) const;
	// Checks radio button nIDCheckButton and clears the others of nIDFirstButton to nIDLastButton.
	void CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton);

	// State
	CWnd* GetParent() const;
	BOOL IsIconic() const;
	BOOL IsWindowVisible() const;
	BOOL ShowWindow(int nCmdShow);
	BOOL EnableWindow(BOOL bEnable = TRUE);
	BOOL IsWindowEnabled() const;
	void GetClientRect(LPRECT lpRect) const;
	CWnd* SetFocus();
	static CWnd* PASCAL GetFocus();
	// The window of the thread that holds the mouse capture, or NULL.
	static CWnd* PASCAL GetCapture();
	HICON SetIcon(HICON hIcon, BOOL bBigIcon);
	CMenu* GetSystemMenu(BOOL bRevert) const;
	UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, void (CALLBACK* lpfnTimer)(HWND, UINT, UINT_PTR, DWORD));
	BOOL KillTimer(UINT_PTR nIDEvent);

	// A modal message box owned by this window; captioned with the application
	// name when lpszCaption is NULL. Adds no icon of its own.
	int MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption = NULL, UINT nType = MB_OK);

	// Dialog data exchange: TRUE from the controls into the members (with their
	// validation), FALSE from the members into the controls. FALSE when a field
	// was refused; its prompt has then been shown. An exchange of a window must not
	// begin inside another exchange of the same window: such a nested call is
	// reported as a failed assertion and exchanges nothing.
	BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

	// Message handling
	virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
	virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
	virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
	virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
	virtual void DoDataExchange(CDataExchange* pDX);
	virtual void PostNcDestroy();
	// The current message, to the window's own procedure.
	LRESULT Default();

	// Default handlers: each passes the current message on (Default).
	afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
	afx_msg void OnPaint();
	afx_msg HCURSOR OnQueryDragIcon();
	afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
	afx_msg void OnDestroy();
	afx_msg void OnNcDestroy();
	afx_msg void OnTimer(UINT_PTR nIDEvent);
	afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
	afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);

	DECLARE_MESSAGE_MAP()

protected:
	WNDPROC m_pfnSuper = NULL; // the window's own procedure, for what the map leaves

	friend LRESULT CALLBACK AfxWndProc(HWND, UINT, WPARAM, LPARAM);
};

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);

/////////////////////////////////////////////////////////////////////////////
// CDialog: a dialog on a template of the module's resources.

class CDialog : public CWnd
{
public:
	CDialog() = default;
	explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = NULL);
	explicit CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd = NULL);

	// Creates the dialog, owned by its parent or else by the application's main
	// window (disabled meanwhile), runs it until EndDialog, then hides and destroys
	// it. Returns the result given to EndDialog, or -1 when it could not be created.
	virtual INT_PTR DoModal();
	void EndDialog(int nResult);

	// Adds the combo-box and list-box items of the template's initialisation data,
	// then exchanges the members into the controls. TRUE: the dialog manager puts
	// the focus on the first tab stop.
	virtual BOOL OnInitDialog();
	// IDOK: ends the dialog with IDOK once the exchange from the controls succeeded.
	virtual void OnOK();
	// IDCANCEL: ends the dialog with IDCANCEL.
	virtual void OnCancel();

	// Sends the items of the dialog initialisation data (resource type RT_DLGINIT)
	// named lpszResourceName to their controls; TRUE also when there is none.
	BOOL ExecuteDlgInit(LPCTSTR lpszResourceName);
	BOOL ExecuteDlgInit(LPVOID lpResource);

	BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

	DECLARE_MESSAGE_MAP()

protected:
	virtual BOOL PreTranslateMessage(MSG* pMsg);
	afx_msg LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);

	LPCTSTR m_lpszTemplateName = NULL;
	UINT m_nIDHelp = 0;
	CWnd* m_pParentWnd = NULL;

private:
	int RunModalLoop();

	BOOL m_bContinueModal = FALSE;
	int m_nModalResult = -1;
};

// The dialog initialisation data's resource type, and the 16-bit-era codes of its
// add-string messages.
#define RT_DLGINIT MAKEINTRESOURCE(240)

/////////////////////////////////////////////////////////////////////////////
// Controls

class CStatic : public CWnd
{
public:
	HICON SetIcon(HICON hIcon) { return (HICON)SendMessage(STM_SETICON, (WPARAM)hIcon, 0); }
	HICON GetIcon() const { return (HICON)::SendMessage(m_hWnd, STM_GETICON, 0, 0); }
};

class CButton : public CWnd
{
public:
	int GetCheck() const { return (int)::SendMessage(m_hWnd, BM_GETCHECK, 0, 0); }
	void SetCheck(int nCheck) { SendMessage(BM_SETCHECK, nCheck, 0); }
};

class CEdit : public CWnd
{
public:
	void SetSel(int nStartChar, int nEndChar) { SendMessage(EM_SETSEL, nStartChar, nEndChar); }
	// Whether the text was changed by typing since it was last set (setting a text clears it).
	BOOL GetModify() const { return (BOOL)::SendMessage(m_hWnd, EM_GETMODIFY, 0, 0); }
	void SetModify(BOOL bModified = TRUE) { SendMessage(EM_SETMODIFY, bModified, 0); }
};

class CComboBox : public CWnd
{
public:
	int GetCount() const { return (int)::SendMessage(m_hWnd, CB_GETCOUNT, 0, 0); }
	int GetCurSel() const { return (int)::SendMessage(m_hWnd, CB_GETCURSEL, 0, 0); }
	int SetCurSel(int nSelect) { return (int)SendMessage(CB_SETCURSEL, nSelect, 0); }
	int AddString(LPCTSTR lpszString) { return (int)SendMessage(CB_ADDSTRING, 0, (LPARAM)lpszString); }
};

class CScrollBar : public CWnd
{
public:
	int GetScrollPos() const { return ::GetScrollPos(m_hWnd, SB_CTL); }
	int SetScrollPos(int nPos, BOOL bRedraw = TRUE) { return ::SetScrollPos(m_hWnd, SB_CTL, nPos, bRedraw); }
	void GetScrollRange(LPINT lpMinPos, LPINT lpMaxPos) const { ::GetScrollRange(m_hWnd, SB_CTL, lpMinPos, lpMaxPos); }
	void SetScrollRange(int nMinPos, int nMaxPos, BOOL bRedraw = TRUE) { ::SetScrollRange(m_hWnd, SB_CTL, nMinPos, nMaxPos, bRedraw); }
};

/////////////////////////////////////////////////////////////////////////////
// Dialog data exchange

class CDataExchange
{
public:
	CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);

	BOOL m_bSaveAndValidate; // TRUE: from the controls into the members
	CWnd* m_pDlgWnd;         // the dialog whose controls are exchanged

	// The control nIDCtrl, which the next refusal puts the focus on (with its whole
	// text selected for an edit control).
	HWND PrepareCtrl(int nIDCtrl);
	HWND PrepareEditCtrl(int nIDCtrl);
	// Ends the exchange: puts the focus on the last prepared control, then throws
	// CUserException, which UpdateData catches.
	[[noreturn]] void Fail();

	UINT m_idLastControl = 0;
	BOOL m_bEditLastControl = FALSE;
};

// Binds rControl to control nIDC on the first exchange (subclassing it).
void AFXAPI DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
// The text of control nIDC.
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
// A signed decimal integer in control nIDC; text that is no integer brings the
// prompt AFX_IDP_PARSE_INT and ends the exchange.
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, int& value);
// From the controls: value must lie in minVal to maxVal, else the prompt
// AFX_IDP_PARSE_INT_RANGE and the exchange ends. Follows the DDX_Text of its field.
void AFXAPI DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);

/////////////////////////////////////////////////////////////////////////////
// CRect: a RECT with its width and height.

class CRect : public tagRECT
{
public:
	CRect() { left = top = right = bottom = 0; }
	operator LPRECT() { return this; }
	int Width() const { return right - left; }
	int Height() const { return bottom - top; }
};

/////////////////////////////////////////////////////////////////////////////
// Device contexts and menus

class CDC : public CObject
{
public:
	CDC() = default;
	~CDC() override = default;

	HDC m_hDC = NULL;

	HDC GetSafeHdc() const { return m_hDC; }
	static CDC* PASCAL FromHandle(HDC hDC);

	BOOL DrawIcon(int x, int y, HICON hIcon) { return ::DrawIcon(m_hDC, x, y, hIcon); }
};

// The paint context of one WM_PAINT: BeginPaint when constructed, EndPaint when destroyed.
class CPaintDC : public CDC
{
public:
	explicit CPaintDC(CWnd* pWnd);
	~CPaintDC() override;

	PAINTSTRUCT m_ps;

protected:
	HWND m_hWnd;
};

class CMenu : public CObject
{
public:
	CMenu() = default;

	HMENU m_hMenu = NULL;

	static CMenu* PASCAL FromHandle(HMENU hMenu);

	BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = NULL)
		{ return ::AppendMenu(m_hMenu, nFlags, nIDNewItem, lpszNewItem); }
};

/////////////////////////////////////////////////////////////////////////////
// Global functions

// The module's application object (NULL when the module has none); the thread's
// object (the application object: the framework serves one user-interface thread).
CWinApp* AFXAPI AfxGetApp();
CWinThread* AFXAPI AfxGetThread();
// The thread's main window, or NULL.
CWnd* AFXAPI AfxGetMainWnd();
LPCTSTR AFXAPI AfxGetAppName();
HINSTANCE AFXAPI AfxGetInstanceHandle();

// Module initialisation: records the instance and resource handles and lets the
// application object take its names.
BOOL AFXAPI AfxWinInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow);
// The framework's start of a program: AfxWinInit, InitInstance, then Run when
// InitInstance succeeded, or else ExitInstance; returns the exit code.
int AFXAPI AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow);

// Lets the program's windows hold controls of the control container (here: the
// default manager; dialogs of standard controls are unaffected).
class COccManager;
void AFXAPI AfxEnableControlContainer(COccManager* pOccManager = NULL);

// A modal message box through the application object, owned by the main window
// (or the active window where there is none).
int AFXAPI AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
int AFXAPI AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = (UINT)-1);

// String nIDS of the module with %1 and %2 replaced by lpsz1 and lpsz2.
void AFXAPI AfxFormatString2(CString& rString, UINT nIDS, LPCTSTR lpsz1, LPCTSTR lpsz2);
