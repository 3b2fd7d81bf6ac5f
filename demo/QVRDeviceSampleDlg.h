// QVRDeviceSampleDlg.h - the main dialog and the About box of the demonstration
// program.
#pragma once

#include "stdafx.h"
#include "resource.h"

#include <QVRDeviceApi.h>

#include <limits.h>

/////////////////////////////////////////////////////////////////////////////
// CQVRDeviceSampleDlg: opens a card, works its light channels, outputs and input
// filter by hand, and shows its inputs and outputs as lamps every 100 ms.

class CQVRDeviceSampleDlg : public CDialog
{
public:
	explicit CQVRDeviceSampleDlg(CWnd* pParent = NULL);
	~CQVRDeviceSampleDlg() override;

	enum { IDD = IDD_QVRDEVICESAMPLE_DIALOG };

protected:
	void DoDataExchange(CDataExchange* pDX) override;
	BOOL OnInitDialog() override;

	// Frame
	afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
	afx_msg void OnPaint();
	afx_msg HCURSOR OnQueryDragIcon();
	afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
	afx_msg void OnDestroy();

	// Step1: the card
	afx_msg void OnBtnOpen();
	afx_msg void OnBtnQueryState();
	afx_msg void OnBtnClose();

	// Step2 and Step3: the light channels
	afx_msg void OnSelchangeChannel();
	afx_msg void OnBtnApply();
	afx_msg void OnSelchangeFunction();
	afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
	afx_msg void OnBtnChannelOnOff();
	afx_msg void OnRadioPwm();
	afx_msg void OnRadioStrobe();
	afx_msg void OnBtnStrobeSwitch();
	afx_msg void OnBtnAllChannelsOn();
	afx_msg void OnBtnAllChannelsOff();

	// Inputs, outputs and the input filter
	afx_msg void OnTimer(UINT_PTR nIDEvent);
	afx_msg void OnBtnSetFilter();
	afx_msg void OnBtnGetFilter();
	afx_msg void OnCheckDo0();
	afx_msg void OnCheckDo1();
	afx_msg void OnCheckDo2();
	afx_msg void OnCheckDo3();
	afx_msg void OnCheckDo4();
	afx_msg void OnCheckDo5();
	afx_msg void OnCheckDo6();
	afx_msg void OnCheckDo7();
	afx_msg void OnCheckDo8();
	afx_msg void OnCheckDo9();
	afx_msg void OnCheckDo10();
	afx_msg void OnCheckDo11();
	afx_msg void OnCheckDo12();
	afx_msg void OnCheckDo13();
	afx_msg void OnCheckDo14();
	afx_msg void OnCheckDo15();
	afx_msg void OnBtnAllDoOn();
	afx_msg void OnBtnAllDoOff();

	DECLARE_MESSAGE_MAP()

private:
	// The connection guard: TRUE when a card is connected; otherwise says so.
	BOOL CheckConnection();
	// Edit nID as a whole number from nMin to nMax, read as the data exchange reads
	// an integer field: for anything else the framework's prompt, the focus on the
	// field with its text selected, and FALSE.
	BOOL ReadNumber(int nID, int& nValue, int nMin = INT_MIN, int nMax = INT_MAX);
	// The set-value field into m_strTemp, and as a number from nMin to nMax.
	BOOL ReadSetValue(int& nValue, int nMin = INT_MIN, int nMax = INT_MAX);
	// TRUE when the card took a setting; otherwise says so.
	BOOL SettingDone(ResultCode nResult);
	// Whether the person has typed into edit nID since the dialog last set its text.
	BOOL TypedInto(int nID) const;
	// The lamp refresh of each tick.
	void RefreshDiState();
	void RefreshDoState();
	// Lamps nFirstLamp to nFirstLamp + 15: green for a set bit of dwLines, red for a clear one.
	void ShowLamps(int nFirstLamp, LineWord dwLines);
	// The radio buttons: the channel's mode.
	void SendMode(ChannelMode nMode);
	// Output nLine follows its check box.
	void CheckDo(int nLine);
	// Writes the output word; m_dwDoState becomes it once the card took it.
	void WriteOutputs(LineWord dwWord);

	DeviceHandle m_hDevice;     // the card of every library call; 0: none opened
	BoardType m_nBoardType;     // as the last successful open reported it
	ChannelNo m_nChannel;       // the channel list's selection
	int m_nIntensity;           // the brightness bar's value, 0 to 255
	BOOL m_bChannelOn;          // what the on/off button last switched
	ChannelMode m_nChMode;      // the mode that a radio button sent last
	CString m_strTemp;          // scratch text of the set-value field
	BOOL m_bConnected;          // a card is open and reported connected
	HICON m_hLampOn;            // green lamp: a set bit
	HICON m_hLampOff;           // red lamp: a clear bit
	LineWord m_dwDoState;       // the output word as last written or read back
	CComboBox m_cbBoardType;
	CStatic m_stDi0;
	CEdit m_editInfo;
	CScrollBar m_sbIntensity;
	CComboBox m_cbFunction;
	CComboBox m_cbChannel;
	CString m_strCurParam;      // the current-value field
	int m_nFilterTime;          // the filter time to set, 0 to 255
	CString m_strFilterRead;    // the filter time read back
	HICON m_hIcon;              // the application icon

	// The refresh makes no exchange while one of the dialog's exchanges is under
	// way (a refused field's prompt is open in it).
	BOOL m_bExchanging;
	// The handle whose output read-back failure has been shown (0: none), so that
	// a lasting failure is shown once.
	DeviceHandle m_hReadBackFailed;
	// The result of a brightness that the card did not take while the bar held the
	// mouse (a drag, a click), told when the bar lets it go; RC_OK: none.
	ResultCode m_nBarFailure;
	// m_nChMode holds a mode that the card took (until then, its starting value).
	BOOL m_bChModeTaken;
};

/////////////////////////////////////////////////////////////////////////////
// CAboutDlg: names the program and its version.

class CAboutDlg : public CDialog
{
public:
	CAboutDlg();

	enum { IDD = IDD_ABOUTBOX };

protected:
	void DoDataExchange(CDataExchange* pDX) override;

	DECLARE_MESSAGE_MAP()
};
