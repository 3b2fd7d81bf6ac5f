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

#ifdef _DEBUG
#define ASSERT(f) ((f) ? (void)0 : ::AfxAssertFailedLine(__FILE__, __LINE__))
void AFXAPI AfxAssertFailedLine(LPCSTR lpszFileName, int nLine);
#else
#define ASSERT(f) ((void)0)
#endif
#define VERIFY(f) ((void)(f))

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
	CString& operator+=(LPCSTR lpsz);
	CString& operator+=(char ch);

	int GetLength() const { return static_cast<int>(m_str.size()); }
	BOOL IsEmpty() const { return m_str.empty(); }
	void Empty() { m_str.clear(); }

	char GetAt(int nIndex) const;
	char operator[](int nIndex) const { return GetAt(nIndex); }

	operator LPCSTR() const { return m_str.c_str(); }
	LPCSTR GetString() const { return m_str.c_str(); }

	int Compare(LPCSTR lpsz) const;

	void AFX_CDECL Format(LPCSTR lpszFormat, ...);
	void FormatV(LPCSTR lpszFormat, va_list argList);

private:
	std::string m_str;
};

inline bool operator==(const CString& s1, LPCSTR s2) { return s1.Compare(s2) == 0; }
inline bool operator==(LPCSTR s1, const CString& s2) { return s2.Compare(s1) == 0; }
inline bool operator==(const CString& s1, const CString& s2) { return s1.Compare(s2) == 0; }
inline bool operator!=(const CString& s1, LPCSTR s2) { return !(s1 == s2); }
