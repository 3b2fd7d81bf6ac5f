// afxasert.cpp - failed assertions.
#include <afxwin.h>

#include <string.h>

void AFXAPI AfxAssertFailedLine(LPCSTR lpszFileName, int nLine)
{
	LPCSTR lpszName = lpszFileName;
	for (LPCSTR p = lpszFileName; *p != '\0'; p++)
	{
		if (*p == '/' || *p == '\\')
			lpszName = p + 1;
	}
	CString strMessage;
	strMessage.Format("Assertion failed: %s, line %d", lpszName, nLine);
	LPCTSTR lpszCaption = AfxGetAppName();
	::MessageBoxA(NULL, strMessage, lpszCaption != NULL ? lpszCaption : "Assertion failed", MB_OK | MB_ICONERROR | MB_TASKMODAL);
}
