// except.cpp - the framework's exception helpers.
#include <afx.h>

#include <new>
#include <stdexcept>

// CString::GetAt ends here for index 3 of a three-character string.
void AFXAPI AfxThrowInvalidArgException()
{
	throw std::invalid_argument("invalid argument");
}

void AFXAPI AfxThrowMemoryException()
{
	throw std::bad_alloc();
}

void AFXAPI AfxThrowNotSupportedException()
{
	throw std::logic_error("not supported");
}

void AFXAPI AfxThrowUserException()
{
	// Thrown by value; CWnd::UpdateData catches it by reference and returns FALSE.
	throw CUserException();
}
