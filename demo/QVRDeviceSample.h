// QVRDeviceSample.h - the application class of the demonstration program.
#pragma once

#include "stdafx.h"

// Shows the main dialog once; the program ends when it closes.
class CQVRDeviceSampleApp : public CWinApp
{
public:
	CQVRDeviceSampleApp();

	BOOL InitInstance() override;

	DECLARE_MESSAGE_MAP()
};

extern CQVRDeviceSampleApp theApp;
