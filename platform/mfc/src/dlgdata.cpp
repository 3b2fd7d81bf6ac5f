// dlgdata.cpp - dialog data exchange: CDataExchange, DDX_ and DDV_ functions.
#include <afxwin.h>

#include <limits.h>

namespace {

bool IsBlank(char ch)
{
	return ch == ' ' || ch == '\t';
}

// A signed decimal integer, with blanks around it and nothing else; false for
// anything else, a number beyond the int range included.
bool ParseInt(LPCSTR psz, int& nValue)
{
	while (IsBlank(*psz))
		psz++;
	const bool bNegative = *psz == '-';
	if (*psz == '-' || *psz == '+')
		psz++;
	if (*psz < '0' || *psz > '9')
		return false;
	long long nNumber = 0;
	for (; *psz >= '0' && *psz <= '9'; psz++)
	{
		nNumber = nNumber * 10 + (*psz - '0');
		if (nNumber > static_cast<long long>(INT_MAX) + 1)
			return false;
	}
	while (IsBlank(*psz))
		psz++;
	if (*psz != '\0')
		return false;
	if (bNegative)
		nNumber = -nNumber;
	if (nNumber > INT_MAX)
		return false;
	nValue = static_cast<int>(nNumber);
	return true;
}

// Sets the text only when it differs, so that an unchanged field keeps its caret
// and selection and does not flicker.
void AfxSetWindowText(HWND hWndCtrl, LPCSTR lpszNew)
{
	CString strOld;
	CWnd::FromHandle(hWndCtrl)->GetWindowText(strOld);
	if (strOld.Compare(lpszNew) != 0)
		::SetWindowTextA(hWndCtrl, lpszNew);
}

} // namespace

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
	: m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd)
{
}

HWND CDataExchange::PrepareCtrl(int nIDCtrl)
{
	HWND hWndCtrl;
	m_pDlgWnd->GetDlgItem(nIDCtrl, &hWndCtrl);
	// The template lacks the control: a programming error.
	ASSERT(hWndCtrl != NULL);
	if (hWndCtrl == NULL)
		AfxThrowNotSupportedException();
	m_idLastControl = static_cast<UINT>(nIDCtrl);
	m_bEditLastControl = FALSE;
	return hWndCtrl;
}

HWND CDataExchange::PrepareEditCtrl(int nIDCtrl)
{
	HWND hWndCtrl = PrepareCtrl(nIDCtrl);
	m_bEditLastControl = TRUE;
	return hWndCtrl;
}

void CDataExchange::Fail()
{
	if (m_bSaveAndValidate && m_idLastControl != 0)
	{
		HWND hWndLastControl;
		m_pDlgWnd->GetDlgItem(static_cast<int>(m_idLastControl), &hWndLastControl);
		::SetFocus(hWndLastControl);
		if (m_bEditLastControl)
			::SendMessageA(hWndLastControl, EM_SETSEL, 0, -1);
	}
	AfxThrowUserException();
}

void AFXAPI DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
	if (rControl.m_hWnd != NULL)
		return;
	HWND hWndCtrl;
	pDX->m_pDlgWnd->GetDlgItem(nIDC, &hWndCtrl);
	const BOOL bBound = hWndCtrl != NULL && rControl.SubclassWindow(hWndCtrl);
	ASSERT(bBound);
	if (!bBound)
		AfxThrowNotSupportedException();
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
	HWND hWndCtrl = pDX->PrepareEditCtrl(nIDC);
	if (pDX->m_bSaveAndValidate)
		CWnd::FromHandle(hWndCtrl)->GetWindowText(value);
	else
		AfxSetWindowText(hWndCtrl, value);
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, int& value)
{
	HWND hWndCtrl = pDX->PrepareEditCtrl(nIDC);
	if (pDX->m_bSaveAndValidate)
	{
		CString strText;
		CWnd::FromHandle(hWndCtrl)->GetWindowText(strText);
		if (!ParseInt(strText, value))
		{
			AfxMessageBox(AFX_IDP_PARSE_INT);
			pDX->Fail();
		}
	}
	else
	{
		CString strText;
		strText.Format("%d", value);
		AfxSetWindowText(hWndCtrl, strText);
	}
}

void AFXAPI DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal)
{
	ASSERT(minVal <= maxVal);
	if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal))
		return;

	CString strMin, strMax, strPrompt;
	strMin.Format("%d", minVal);
	strMax.Format("%d", maxVal);
	AfxFormatString2(strPrompt, AFX_IDP_PARSE_INT_RANGE, strMin, strMax);
	AfxMessageBox(strPrompt, MB_ICONEXCLAMATION, AFX_IDP_PARSE_INT_RANGE);
	pDX->Fail();
}
