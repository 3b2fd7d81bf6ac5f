// except.cpp - the framework's exception helpers.
#include <afx.h>

#include <new>
#include <stdexcept>

void AFXAPI AfxThrowInvalidArgException()
{
	throw std::invalid_argument("invalid argument");
}

void AFXAPI AfxThrowMemoryException()
{
	throw std::bad_alloc();
}

#ifdef _DEBUG
void AFXAPI AfxAssertFailedLine(LPCSTR lpszFileName, int nLine)
{
	char szMessage[MAX_PATH + 64];
	wsprintfA(szMessage, "Assertion failed: %s, line %d", lpszFileName, nLine);
	::OutputDebugStringA(szMessage);
	::DebugBreak();
}
#endif
