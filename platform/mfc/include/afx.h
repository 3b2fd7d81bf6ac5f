// afx.h - core of the MFC subset: diagnostics, CObject, the framework's exceptions
// and CString. Single-byte (MBCS) build only: TCHAR is char.
#pragma once

#include <stdarg.h>
#include <string>

#include <windows.h>
#include <tchar.h>

#ifdef _UNICODE
#error "This MFC subset is built for single-byte characters only"
#endif

#define AFXAPI   __stdcall
#define AFX_CDECL __cdecl

/////////////////////////////////////////////////////////////////////////////
// Diagnostics. ASSERT is always checked: a failed assertion is a programming
// error, reported in a message box (with the file and line) that the program
// continues after.

void AFXAPI AfxAssertFailedLine(LPCSTR lpszFileName, int nLine);

#define ASSERT(f) ((f) ? (void)0 : AfxAssertFailedLine(__FILE__, __LINE__))
#define VERIFY(f) ASSERT(f)

// The module's resources (the program's or the library's own).
HINSTANCE AFXAPI AfxGetResourceHandle();

/////////////////////////////////////////////////////////////////////////////
// CObject: root of the framework's classes; neither copyable nor assignable.

class CObject
{
public:
	virtual ~CObject() = default;

protected:
	CObject() = default;

private:
	CObject(const CObject&) = delete;
	CObject& operator=(const CObject&) = delete;
};

/////////////////////////////////////////////////////////////////////////////
// Exceptions. The framework's own failures surface as C++ exceptions, as in MFC.

class CException : public CObject
{
protected:
	CException() = default;
public:
	CException(const CException&) : CObject() {}
};

// Ends an operation that the user has already been told about (a refused field
// of a dialog's data exchange, for instance).
class CUserException : public CException
{
};

[[noreturn]] void AFXAPI AfxThrowInvalidArgException();
[[noreturn]] void AFXAPI AfxThrowMemoryException();
[[noreturn]] void AFXAPI AfxThrowNotSupportedException();
[[noreturn]] void AFXAPI AfxThrowUserException();

/////////////////////////////////////////////////////////////////////////////
// CString: a single-byte string with value semantics.

class CString
{
public:
	CString() = default;
	CString(const CString& stringSrc) = default;
	CString(LPCSTR lpsz) : m_str(lpsz != NULL ? lpsz : "") {}
	CString(LPCSTR lpch, int nLength);

	CString& operator=(const CString& stringSrc) = default;
	CString& operator=(LPCSTR lpsz);

	int GetLength() const { return static_cast<int>(m_str.size()); }
	BOOL IsEmpty() const { return m_str.empty(); }
	void Empty() { m_str.clear(); }

	char GetAt(int nIndex) const;
	char operator[](int nIndex) const { return GetAt(nIndex); }

	operator LPCSTR() const { return m_str.c_str(); }

	int Compare(LPCSTR lpsz) const;

	void AFX_CDECL Format(LPCSTR lpszFormat, ...);
	void FormatV(LPCSTR lpszFormat, va_list argList);

	// Loads string nID of the module's string table; FALSE (and empty) when it has none.
	BOOL LoadString(UINT nID);

	// Direct access for functions that fill a buffer: room for nMinBufLength
	// characters and a terminating zero; ReleaseBuffer takes the length up to the
	// first zero (nNewLength -1) or the length given.
	LPSTR GetBuffer(int nMinBufLength);
	LPSTR GetBufferSetLength(int nNewLength);
	void ReleaseBuffer(int nNewLength = -1);

private:
	std::string m_str;
};

inline bool operator==(const CString& s1, LPCSTR s2) { return s1.Compare(s2) == 0; }
