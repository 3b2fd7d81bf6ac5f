// strcore.cpp - CString.
#include <afx.h>

#include <stdio.h>
#include <string.h>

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

BOOL CString::LoadString(UINT nID)
{
	// A string table entry holds at most 65535 characters; in code page 936 each
	// takes at most two bytes. A text that fills the buffer up to its last two
	// bytes may have been cut (before a double-byte character): it is loaded again
	// into room for the longest.
	char szBuffer[256];
	int nLength = ::LoadStringA(AfxGetResourceHandle(), nID, szBuffer, sizeof(szBuffer));
	if (static_cast<int>(sizeof(szBuffer)) - nLength > 2)
	{
		m_str.assign(szBuffer, static_cast<size_t>(nLength));
		return nLength > 0;
	}
	std::string strLong(2 * 65535 + 1, '\0');
	nLength = ::LoadStringA(AfxGetResourceHandle(), nID, &strLong[0], static_cast<int>(strLong.size()));
	strLong.resize(static_cast<size_t>(nLength));
	m_str.swap(strLong);
	return nLength > 0;
}

LPSTR CString::GetBuffer(int nMinBufLength)
{
	if (nMinBufLength < 0)
		AfxThrowInvalidArgException();
	if (static_cast<size_t>(nMinBufLength) > m_str.size())
		m_str.resize(static_cast<size_t>(nMinBufLength));
	return &m_str[0];
}

LPSTR CString::GetBufferSetLength(int nNewLength)
{
	if (nNewLength < 0)
		AfxThrowInvalidArgException();
	m_str.resize(static_cast<size_t>(nNewLength));
	return &m_str[0];
}

void CString::ReleaseBuffer(int nNewLength)
{
	if (nNewLength < 0)
		nNewLength = static_cast<int>(strlen(m_str.c_str()));
	if (static_cast<size_t>(nNewLength) > m_str.size())
		AfxThrowInvalidArgException();
	m_str.resize(static_cast<size_t>(nNewLength));
}
