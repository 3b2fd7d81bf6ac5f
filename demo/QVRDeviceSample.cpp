// QVRDeviceSample.cpp - the application object of the demonstration program.
#include "stdafx.h"
#include "QVRDeviceSample.h"
#include "QVRDeviceSampleDlg.h"

BEGIN_MESSAGE_MAP(CQVRDeviceSampleApp, CWinApp)
	ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

CQVRDeviceSampleApp::CQVRDeviceSampleApp()
{
}

CQVRDeviceSampleApp theApp;

BOOL CQVRDeviceSampleApp::InitInstance()
{
	AfxEnableControlContainer();

	CQVRDeviceSampleDlg dlg;
	m_pMainWnd = &dlg;
	dlg.DoModal();

	// The dialog has closed: the program ends without a message loop.
	return FALSE;
}
