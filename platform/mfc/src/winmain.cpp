// winmain.cpp - the framework's start of a program.
#include <afxwin.h>

int AFXAPI AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow)
{
	CWinThread* pThread = AfxGetThread();
	if (pThread == NULL || !AfxWinInit(hInstance, hPrevInstance, lpCmdLine, nCmdShow))
		return -1;

	// A program whose InitInstance did all its work (ran a modal dialog, say) and
	// returned FALSE ends without a message loop.
	if (!pThread->InitInstance())
	{
		if (pThread->m_pMainWnd != NULL)
			pThread->m_pMainWnd->DestroyWindow();
		return pThread->ExitInstance();
	}
	return pThread->Run();
}
