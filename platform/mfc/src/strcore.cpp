// strcore.cpp - CString.
#include <afx.h>

#include <stdio.h>

CString::CString(LPCSTR lpch, int nLength)
{
	if (nLength < 0)
		AfxThrowInvalidArgException();
	if (nLength > 0)
		m_str.assign(lpch, static_cast<size_t>(nLength));
}

CString& CString::operator=(LPCSTR lpsz)
{
	m_str = lpsz != NULL ? lpsz : "";
	return *this;
}

char CString::GetAt(int nIndex) const
{
	if (nIndex < 0 || nIndex >= GetLength())
		AfxThrowInvalidArgException();
	return m_str[static_cast<size_t>(nIndex)];
}

int CString::Compare(LPCSTR lpsz) const
{
	return strcmp(m_str.c_str(), lpsz != NULL ? lpsz : "");
}

void AFX_CDECL CString::Format(LPCSTR lpszFormat, ...)
{
	va_list argList;
	va_start(argList, lpszFormat);
	FormatV(lpszFormat, argList);
	va_end(argList);
}

void CString::FormatV(LPCSTR lpszFormat, va_list argList)
{
	va_list argCount;
	va_copy(argCount, argList);
	const int nLength = vsnprintf(NULL, 0, lpszFormat, argCount);
	va_end(argCount);
	if (nLength < 0)
		AfxThrowInvalidArgException();

	std::string strResult(static_cast<size_t>(nLength) + 1, '\0');
	vsnprintf(&strResult[0], strResult.size(), lpszFormat, argList);
	strResult.resize(static_cast<size_t>(nLength));
	m_str.swap(strResult);
}
