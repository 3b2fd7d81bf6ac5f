// afx.h - core of the MFC subset: diagnostics, CObject, CString and the framework's
// exception helpers. Single-byte (MBCS) build only: TCHAR is char.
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

// The framework's own failures surface as C++ exceptions, as in MFC.
[[noreturn]] void AFXAPI AfxThrowInvalidArgException();
[[noreturn]] void AFXAPI AfxThrowMemoryException();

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

	char GetAt(int nIndex) const;
	char operator[](int nIndex) const { return GetAt(nIndex); }

	operator LPCSTR() const { return m_str.c_str(); }

	int Compare(LPCSTR lpsz) const;

	void AFX_CDECL Format(LPCSTR lpszFormat, ...);
	void FormatV(LPCSTR lpszFormat, va_list argList);

private:
	std::string m_str;
};

inline bool operator==(const CString& s1, LPCSTR s2) { return s1.Compare(s2) == 0; }
