// QVRDeviceSampleDlg.cpp - the main dialog and the About box.
#include "stdafx.h"
#include "QVRDeviceSample.h"
#include "QVRDeviceSampleDlg.h"

namespace {

const UINT_PTR TIMER_REFRESH = 1;     // the lamp refresh
const UINT REFRESH_PERIOD_MS = 100;
const int INTENSITY_MAX = 255;        // the brightness bar's range is 0 to 255
const int INTENSITY_PAGE = 5;
const int FILTER_TIME_MAX = 255;      // what the filter field accepts
const int LINE_COUNT = 16;            // digital inputs, digital outputs

// The function list, by index.
enum
{
	FUNC_SET_INTENSITY,         // "1.设置亮度"
	FUNC_GET_INTENSITY,         // "2.得到当前亮度"
	FUNC_SET_TRIGGER_DELAY,     // "3.触发延迟时间设置"
	FUNC_GET_TRIGGER_DELAY,     // "4.得到触发延迟时间"
	FUNC_SET_STROBE_DURATION,   // "5.设置频闪保持时间"
	FUNC_GET_STROBE_DURATION,   // "6.得到频闪保持时间"
	FUNC_SET_CURRENT,           // "7.设置输出电流": the card has no such setting
	FUNC_GET_CURRENT,           // "8.得到当前输出电流": reads 0
	FUNC_SET_MODE,              // "9.设置控制器模式"
	FUNC_GET_MODE,              // "10.得到当前控制器模式"
};

// Channel modes that the radio buttons send.
const ChannelMode MODE_PWM = 0;
const ChannelMode MODE_STROBE = 1;

// Marks the dialog's data exchange as under way for as long as it lives, also
// when a refused field ends the exchange early.
class CExchangeMark
{
public:
	explicit CExchangeMark(BOOL& bMark) : m_bMark(bMark) { m_bMark = TRUE; }
	~CExchangeMark() { m_bMark = FALSE; }

private:
	BOOL& m_bMark;
};

} // namespace

/////////////////////////////////////////////////////////////////////////////
// CAboutDlg

BEGIN_MESSAGE_MAP(CAboutDlg, CDialog)
END_MESSAGE_MAP()

CAboutDlg::CAboutDlg()
	: CDialog(CAboutDlg::IDD)
{
}

void CAboutDlg::DoDataExchange(CDataExchange* pDX)
{
	CDialog::DoDataExchange(pDX);
}

/////////////////////////////////////////////////////////////////////////////
// CQVRDeviceSampleDlg: construction and data exchange

BEGIN_MESSAGE_MAP(CQVRDeviceSampleDlg, CDialog)
	ON_WM_SYSCOMMAND()
	ON_WM_PAINT()
	ON_WM_QUERYDRAGICON()
	ON_BN_CLICKED(IDC_BTN_OPEN,               &CQVRDeviceSampleDlg::OnBtnOpen)
	ON_BN_CLICKED(IDC_BTN_QUERY_STATE,        &CQVRDeviceSampleDlg::OnBtnQueryState)
	ON_BN_CLICKED(IDC_BTN_CLOSE,              &CQVRDeviceSampleDlg::OnBtnClose)
	ON_CBN_SELCHANGE(IDC_COMBO_CHANNEL,       &CQVRDeviceSampleDlg::OnSelchangeChannel)
	ON_BN_CLICKED(IDC_BTN_APPLY,              &CQVRDeviceSampleDlg::OnBtnApply)
	ON_CBN_SELCHANGE(IDC_COMBO_FUNCTION,      &CQVRDeviceSampleDlg::OnSelchangeFunction)
	ON_WM_VSCROLL()
	ON_BN_CLICKED(IDC_BTN_CHANNEL_ONOFF,      &CQVRDeviceSampleDlg::OnBtnChannelOnOff)
	ON_BN_CLICKED(IDC_RADIO_PWM,              &CQVRDeviceSampleDlg::OnRadioPwm)
	ON_BN_CLICKED(IDC_RADIO_STROBE,           &CQVRDeviceSampleDlg::OnRadioStrobe)
	ON_WM_DESTROY()
	ON_BN_CLICKED(IDC_BTN_ALL_CHANNELS_ON,    &CQVRDeviceSampleDlg::OnBtnAllChannelsOn)
	ON_WM_TIMER()
	ON_BN_CLICKED(IDC_BTN_ALL_CHANNELS_OFF,   &CQVRDeviceSampleDlg::OnBtnAllChannelsOff)
	ON_WM_CTLCOLOR()
	ON_BN_CLICKED(IDC_BTN_SET_FILTER,         &CQVRDeviceSampleDlg::OnBtnSetFilter)
	ON_BN_CLICKED(IDC_BTN_GET_FILTER,         &CQVRDeviceSampleDlg::OnBtnGetFilter)
	ON_BN_CLICKED(IDC_CHECK_DO0 + 0,          &CQVRDeviceSampleDlg::OnCheckDo0)
	ON_BN_CLICKED(IDC_CHECK_DO0 + 1,          &CQVRDeviceSampleDlg::OnCheckDo1)
	ON_BN_CLICKED(IDC_CHECK_DO0 + 2,          &CQVRDeviceSampleDlg::OnCheckDo2)
	ON_BN_CLICKED(IDC_CHECK_DO0 + 3,          &CQVRDeviceSampleDlg::OnCheckDo3)
	ON_BN_CLICKED(IDC_CHECK_DO0 + 4,          &CQVRDeviceSampleDlg::OnCheckDo4)
	ON_BN_CLICKED(IDC_CHECK_DO0 + 5,          &CQVRDeviceSampleDlg::OnCheckDo5)
	ON_BN_CLICKED(IDC_CHECK_DO0 + 6,          &CQVRDeviceSampleDlg::OnCheckDo6)
	ON_BN_CLICKED(IDC_CHECK_DO0 + 7,          &CQVRDeviceSampleDlg::OnCheckDo7)
	ON_BN_CLICKED(IDC_CHECK_DO0 + 8,          &CQVRDeviceSampleDlg::OnCheckDo8)
	ON_BN_CLICKED(IDC_CHECK_DO0 + 9,          &CQVRDeviceSampleDlg::OnCheckDo9)
	ON_BN_CLICKED(IDC_CHECK_DO0 + 10,         &CQVRDeviceSampleDlg::OnCheckDo10)
	ON_BN_CLICKED(IDC_CHECK_DO0 + 11,         &CQVRDeviceSampleDlg::OnCheckDo11)
	ON_BN_CLICKED(IDC_CHECK_DO0 + 12,         &CQVRDeviceSampleDlg::OnCheckDo12)
	ON_BN_CLICKED(IDC_CHECK_DO0 + 13,         &CQVRDeviceSampleDlg::OnCheckDo13)
	ON_BN_CLICKED(IDC_CHECK_DO0 + 14,         &CQVRDeviceSampleDlg::OnCheckDo14)
	ON_BN_CLICKED(IDC_CHECK_DO0 + 15,         &CQVRDeviceSampleDlg::OnCheckDo15)
	ON_BN_CLICKED(IDC_BTN_STROBE_SWITCH,      &CQVRDeviceSampleDlg::OnBtnStrobeSwitch)
	ON_BN_CLICKED(IDC_BTN_ALL_DO_ON,          &CQVRDeviceSampleDlg::OnBtnAllDoOn)
	ON_BN_CLICKED(IDC_BTN_ALL_DO_OFF,         &CQVRDeviceSampleDlg::OnBtnAllDoOff)
END_MESSAGE_MAP()

CQVRDeviceSampleDlg::CQVRDeviceSampleDlg(CWnd* pParent)
	: CDialog(CQVRDeviceSampleDlg::IDD, pParent),
	  m_nIntensity(0), m_bConnected(FALSE), m_hLampOn(NULL), m_hLampOff(NULL), m_dwDoState(0),
	  m_bExchanging(FALSE), m_hReadBackFailed(0), m_nBarFailure(RC_OK), m_bChModeTaken(FALSE)
{
	m_strTemp = _T("");
	m_strCurParam = _T("");
	m_nFilterTime = 10;
	m_strFilterRead = _T("");
	m_hIcon = AfxGetApp()->LoadIcon(IDR_MAINFRAME);

	m_hDevice = 0;
	m_nBoardType = 0;
	m_nChannel = 0;
	m_nChMode = 1;
	m_bChannelOn = FALSE;
}

CQVRDeviceSampleDlg::~CQVRDeviceSampleDlg()
{
	// The lamps are the dialog's own icons; the window that showed them is gone.
	if (m_hLampOn != NULL)
		::DestroyIcon(m_hLampOn);
	if (m_hLampOff != NULL)
		::DestroyIcon(m_hLampOff);
}

void CQVRDeviceSampleDlg::DoDataExchange(CDataExchange* pDX)
{
	CExchangeMark mark(m_bExchanging);

	CDialog::DoDataExchange(pDX);
	DDX_Control(pDX, IDC_COMBO_BOARD_TYPE,    m_cbBoardType);
	DDX_Control(pDX, IDC_LAMP_DI0,            m_stDi0);
	DDX_Control(pDX, IDC_EDIT_INFO,           m_editInfo);
	DDX_Control(pDX, IDC_SCROLLBAR_INTENSITY, m_sbIntensity);
	DDX_Control(pDX, IDC_COMBO_FUNCTION,      m_cbFunction);
	DDX_Control(pDX, IDC_COMBO_CHANNEL,       m_cbChannel);
	DDX_Text   (pDX, IDC_EDIT_CUR_PARAM,      m_strCurParam);
	// What the person types into the filter field stays there until an exchange
	// from the controls has taken it; the exchanges towards the controls (every
	// tick's among them) leave it alone meanwhile.
	if (pDX->m_bSaveAndValidate || !TypedInto(IDC_EDIT_FILTER_TIME))
	{
		DDX_Text   (pDX, IDC_EDIT_FILTER_TIME,    m_nFilterTime);
		DDV_MinMaxInt(pDX, m_nFilterTime, 0, FILTER_TIME_MAX);
		if (pDX->m_bSaveAndValidate)
			static_cast<CEdit*>(GetDlgItem(IDC_EDIT_FILTER_TIME))->SetModify(FALSE);
	}
	DDX_Text   (pDX, IDC_EDIT_FILTER_READ,    m_strFilterRead);
}

BOOL CQVRDeviceSampleDlg::TypedInto(int nID) const
{
	return static_cast<CEdit*>(GetDlgItem(nID))->GetModify();
}

/////////////////////////////////////////////////////////////////////////////
// The frame

BOOL CQVRDeviceSampleDlg::OnInitDialog()
{
	CDialog::OnInitDialog();

	// The About entry of the system menu.
	CMenu* pSysMenu = GetSystemMenu(FALSE);
	if (pSysMenu != NULL)
	{
		CString strAboutMenu;
		strAboutMenu.LoadString(IDS_ABOUTBOX);
		if (!strAboutMenu.IsEmpty())
		{
			pSysMenu->AppendMenu(MF_SEPARATOR);
			pSysMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, strAboutMenu);
		}
	}

	SetIcon(m_hIcon, TRUE);
	SetIcon(m_hIcon, FALSE);

	m_cbBoardType.SetCurSel(0);
	m_cbChannel.SetCurSel(0);
	m_cbFunction.SetCurSel(0);
	SetDlgItemInt(IDC_EDIT_CARD_NO, 0, TRUE);
	m_sbIntensity.SetScrollRange(0, INTENSITY_MAX, TRUE);
	((CButton*)GetDlgItem(IDC_RADIO_PWM))->SetCheck(BST_CHECKED);

	m_hLampOn = (HICON)::LoadImageA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(IDI_LAMP_ON), IMAGE_ICON, 0, 0, LR_CREATEDIBSECTION);
	m_hLampOff = (HICON)::LoadImageA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(IDI_LAMP_OFF), IMAGE_ICON, 0, 0, LR_CREATEDIBSECTION);

	m_dwDoState = 0;
	m_bConnected = FALSE;
	SetTimer(TIMER_REFRESH, REFRESH_PERIOD_MS, NULL);
	UpdateData(FALSE);

	return TRUE; // the focus goes to the first tab stop, "打开"
}

void CQVRDeviceSampleDlg::OnSysCommand(UINT nID, LPARAM lParam)
{
	if ((nID & 0xFFF0) == IDM_ABOUTBOX)
	{
		CAboutDlg dlgAbout;
		dlgAbout.DoModal();
	}
	else
	{
		CDialog::OnSysCommand(nID, lParam);
	}
}

void CQVRDeviceSampleDlg::OnPaint()
{
	if (!IsIconic())
	{
		CDialog::OnPaint();
		return;
	}

	// Minimised: the application icon, centred in the client area.
	CPaintDC dc(this);
	SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
	const int cxIcon = ::GetSystemMetrics(SM_CXICON);
	const int cyIcon = ::GetSystemMetrics(SM_CYICON);
	CRect rect;
	GetClientRect(rect);
	const int x = (rect.Width() - cxIcon + 1) / 2;
	const int y = (rect.Height() - cyIcon + 1) / 2;
	dc.DrawIcon(x, y, m_hIcon);
}

HCURSOR CQVRDeviceSampleDlg::OnQueryDragIcon()
{
	return static_cast<HCURSOR>(m_hIcon);
}

HBRUSH CQVRDeviceSampleDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
	return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}

void CQVRDeviceSampleDlg::OnDestroy()
{
	CDialog::OnDestroy();
	UpdateData(TRUE);

	// The card is left dark and closed.
	if (m_bConnected)
	{
		QX_QVR_Light_Set_AllChStsOnOff(m_nBoardType, m_hDevice, CH_STS_OFF);
		QX_QVR_DeviceClose(m_hDevice);
	}
}

BOOL CQVRDeviceSampleDlg::CheckConnection()
{
	if (m_bConnected)
		return TRUE;
	MessageBox(_T("请先打开设备！"));
	return FALSE;
}

BOOL CQVRDeviceSampleDlg::SettingDone(ResultCode nResult)
{
	if (nResult == RC_OK)
		return TRUE;
	MessageBox(_T("设置失败！"));
	return FALSE;
}

BOOL CQVRDeviceSampleDlg::ReadNumber(int nID, int& nValue, int nMin, int nMax)
{
	// The platform's own conversion of a field differs between systems (some take
	// the leading digits of "1e3"); the data exchange's takes whole numbers alone.
	CDataExchange dx(this, TRUE);
	try
	{
		DDX_Text(&dx, nID, nValue);
		DDV_MinMaxInt(&dx, nValue, nMin, nMax);
	}
	catch (const CUserException&)
	{
		return FALSE; // the prompt has been shown
	}
	return TRUE;
}

/////////////////////////////////////////////////////////////////////////////
// Step1: the card

void CQVRDeviceSampleDlg::OnBtnOpen()
{
	// Only a whole number names a card: a slip of the keyboard opens none, and the
	// card that the dialog holds stays open.
	int nCardNo = 0;
	if (!ReadNumber(IDC_EDIT_CARD_NO, nCardNo))
		return;

	// A card that the dialog still holds is closed first: it would otherwise stay
	// open in the library, out of the dialog's reach. The card box then names no
	// card until this open has succeeded.
	OnBtnClose();
	m_editInfo.SetWindowText(_T(""));

	m_hDevice = QX_QVR_DeviceOpen(nCardNo, &m_nBoardType);
	if (m_hDevice == 0)
	{
		MessageBox(_T("板卡打开失败!!!"));
		return;
	}

	CString strInfo;
	strInfo.Format(_T("打开成功!!!  \r\n 当前卡号 =  %d  \r\n 板类型 =  %d  "), nCardNo, m_nBoardType);
	if (QX_QVR_Module_ConnectSts(m_nBoardType, m_hDevice))
		m_bConnected = TRUE;
	m_editInfo.SetWindowText(strInfo);
}

void CQVRDeviceSampleDlg::OnBtnQueryState()
{
	UpdateData(TRUE);
	if (QX_QVR_Module_ConnectSts(m_nBoardType, m_hDevice))
	{
		MessageBox(_T("已打开"));
		m_bConnected = TRUE;
	}
	else
	{
		MessageBox(_T("未打开"));
		m_bConnected = FALSE;
	}
}

void CQVRDeviceSampleDlg::OnBtnClose()
{
	if (QX_QVR_Module_ConnectSts(m_nBoardType, m_hDevice))
	{
		QX_QVR_DeviceClose(m_hDevice);
		m_bConnected = FALSE;
	}
}

/////////////////////////////////////////////////////////////////////////////
// Step2 and Step3: the light channels

void CQVRDeviceSampleDlg::OnSelchangeChannel()
{
	UpdateData(TRUE);
	m_nChannel = m_cbChannel.GetCurSel();
}

BOOL CQVRDeviceSampleDlg::ReadSetValue(int& nValue, int nMin, int nMax)
{
	GetDlgItemText(IDC_EDIT_SET_PARAM, m_strTemp);
	return ReadNumber(IDC_EDIT_SET_PARAM, nValue, nMin, nMax);
}

void CQVRDeviceSampleDlg::OnBtnApply()
{
	UpdateData(TRUE);
	int nIntesity = 0;
	int nStrobeTime1 = 0;
	int nHoldTime2 = 0;
	ChannelMode nCHMode1 = 0;
	const int nFunction = m_cbFunction.GetCurSel();
	if (!CheckConnection())
		return;

	// A setter sends only a whole number (the brightness within the bar's range);
	// a getter whose read fails shows no number as the card's.
	int nValue = 0;
	ResultCode nRead = RC_OK;
	switch (nFunction)
	{
	case FUNC_SET_INTENSITY:
		if (ReadSetValue(nValue, 0, INTENSITY_MAX))
			SettingDone(QX_QVR_Light_Set_Intensity(m_nBoardType, m_hDevice, m_nChannel, nValue));
		break;
	case FUNC_GET_INTENSITY:
		nRead = QX_QVR_Light_Get_Intensity(m_nBoardType, m_hDevice, m_nChannel, &nIntesity);
		m_strCurParam.Format(_T("%d"), nIntesity);
		break;
	case FUNC_SET_TRIGGER_DELAY:
		if (ReadSetValue(nValue))
			SettingDone(QX_QVR_Light_Set_TriggerDelay(m_nBoardType, m_hDevice, m_nChannel, nValue));
		break;
	case FUNC_GET_TRIGGER_DELAY:
		nRead = QX_QVR_Light_Get_TriggerDelay(m_nBoardType, m_hDevice, m_nChannel, &nStrobeTime1);
		m_strCurParam.Format(_T("%ld"), static_cast<long>(nStrobeTime1));
		break;
	case FUNC_SET_STROBE_DURATION:
		if (ReadSetValue(nValue))
			SettingDone(QX_QVR_Light_Set_StrobeDuration(m_nBoardType, m_hDevice, m_nChannel, nValue));
		break;
	case FUNC_GET_STROBE_DURATION:
		nRead = QX_QVR_Light_Get_StrobeDuration(m_nBoardType, m_hDevice, m_nChannel, &nHoldTime2);
		m_strCurParam.Format(_T("%ld"), static_cast<long>(nHoldTime2));
		break;
	case FUNC_SET_CURRENT:
		break;
	case FUNC_GET_CURRENT:
		m_strCurParam = _T("0");
		break;
	case FUNC_SET_MODE:
		if (ReadSetValue(nValue))
			SettingDone(QX_QVR_Light_SetCHMode(m_nBoardType, m_hDevice, m_nChannel, nValue));
		break;
	case FUNC_GET_MODE:
		nRead = QX_QVR_Light_GetCHMode(m_nBoardType, m_hDevice, m_nChannel, &nCHMode1);
		m_strCurParam.Format(_T("%d"), nCHMode1);
		break;
	default:
		break;
	}
	if (nRead != RC_OK)
		m_strCurParam = _T("获取失败！");
	UpdateData(FALSE);
}

void CQVRDeviceSampleDlg::OnSelchangeFunction()
{
	UpdateData(TRUE);
	int nIntesity = 0;
	int nStrobeTime1 = 0;
	int nHoldTime2 = 0;
	ChannelMode nCHMode1 = 0;

	// A setter starts from the value that the card holds now; where the card
	// cannot be read, the field keeps what it shows.
	BOOL bSetter = TRUE;
	ResultCode nRead = RC_OK;
	CString strValue;
	switch (m_cbFunction.GetCurSel())
	{
	case FUNC_SET_INTENSITY:
		nRead = QX_QVR_Light_Get_Intensity(m_nBoardType, m_hDevice, m_nChannel, &nIntesity);
		strValue.Format(_T("%d"), nIntesity);
		break;
	case FUNC_SET_TRIGGER_DELAY:
		nRead = QX_QVR_Light_Get_TriggerDelay(m_nBoardType, m_hDevice, m_nChannel, &nStrobeTime1);
		strValue.Format(_T("%ld"), static_cast<long>(nStrobeTime1));
		break;
	case FUNC_SET_STROBE_DURATION:
		nRead = QX_QVR_Light_Get_StrobeDuration(m_nBoardType, m_hDevice, m_nChannel, &nHoldTime2);
		strValue.Format(_T("%ld"), static_cast<long>(nHoldTime2));
		break;
	case FUNC_SET_MODE:
		nRead = QX_QVR_Light_GetCHMode(m_nBoardType, m_hDevice, m_nChannel, &nCHMode1);
		strValue.Format(_T("%d"), nCHMode1);
		break;
	default:
		bSetter = FALSE;
		break;
	}
	if (bSetter && nRead == RC_OK)
	{
		m_strTemp = strValue;
		SetDlgItemText(IDC_EDIT_SET_PARAM, m_strTemp);
	}
	UpdateData(FALSE);
}

void CQVRDeviceSampleDlg::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
	// A refused field's prompt ends a press of the bar before it opens, and the
	// bar's end of scroll then comes inside that exchange: no exchange begins
	// inside another, and the press has ended with the step that the prompt is
	// about.
	if (m_bExchanging)
	{
		CDialog::OnVScroll(nSBCode, nPos, pScrollBar);
		return;
	}

	UpdateData(TRUE);
	if (pScrollBar == GetDlgItem(IDC_SCROLLBAR_INTENSITY))
	{
		// The bar is upside down: position p shows brightness 255 - p.
		m_nIntensity = INTENSITY_MAX - m_sbIntensity.GetScrollPos();
		BOOL bMoved = TRUE;
		switch (nSBCode)
		{
		case SB_LINEUP:
			m_nIntensity += 1;
			break;
		case SB_LINEDOWN:
			if (m_nIntensity != 0)
				m_nIntensity -= 1;
			break;
		case SB_PAGEUP:
			m_nIntensity += INTENSITY_PAGE;
			break;
		case SB_PAGEDOWN:
			if (m_nIntensity != 0)
				m_nIntensity -= INTENSITY_PAGE;
			break;
		case SB_THUMBTRACK:
			m_nIntensity = INTENSITY_MAX - static_cast<int>(nPos);
			break;
		default:
			bMoved = FALSE;
			break;
		}
		if (m_nIntensity < 0)
			m_nIntensity = 0;
		if (m_nIntensity > INTENSITY_MAX)
			m_nIntensity = INTENSITY_MAX;

		// The bar and its field show a brightness once the card has taken it.
		ResultCode nResult = RC_OK;
		if (bMoved && m_bConnected)
			nResult = QX_QVR_Light_Set_Intensity(m_nBoardType, m_hDevice, m_nChannel, m_nIntensity);
		if (nResult != RC_OK)
		{
			m_nIntensity = INTENSITY_MAX - m_sbIntensity.GetScrollPos();
			// A drag or a click of the bar is one setting: while the bar holds the
			// mouse, a refusal waits to be told until the bar lets it go.
			if (GetCapture() == &m_sbIntensity)
				m_nBarFailure = nResult;
			else
				SettingDone(nResult);
		}
		else if (bMoved)
		{
			m_sbIntensity.SetScrollPos(INTENSITY_MAX - m_nIntensity, TRUE);
			SetDlgItemInt(IDC_EDIT_INTENSITY, static_cast<UINT>(m_nIntensity), TRUE);
		}
		if (nSBCode == SB_ENDSCROLL && m_nBarFailure != RC_OK)
		{
			nResult = m_nBarFailure;
			m_nBarFailure = RC_OK;
			SettingDone(nResult);
		}
	}
	UpdateData(FALSE);
	CDialog::OnVScroll(nSBCode, nPos, pScrollBar);
}

void CQVRDeviceSampleDlg::OnBtnChannelOnOff()
{
	if (!CheckConnection())
		return;
	UpdateData(TRUE);

	// The caption names what the next press does; both follow the card.
	const BOOL bOn = m_bChannelOn ? FALSE : TRUE;
	if (!SettingDone(QX_QVR_Light_SetChStsOnOff(m_nBoardType, m_hDevice, m_nChannel, bOn ? CH_STS_ON : CH_STS_OFF)))
		return;
	m_bChannelOn = bOn;
	SetDlgItemText(IDC_BTN_CHANNEL_ONOFF, m_bChannelOn ? _T("OFF") : _T("ON"));
}

void CQVRDeviceSampleDlg::OnRadioPwm()
{
	SendMode(MODE_PWM);
}

void CQVRDeviceSampleDlg::OnRadioStrobe()
{
	SendMode(MODE_STROBE);
}

void CQVRDeviceSampleDlg::SendMode(ChannelMode nMode)
{
	UpdateData(TRUE);
	if (!CheckConnection())
		return;
	// The mode that a radio button sent last: one that the card took. The buttons
	// show it: a mode that the card refused takes the check mark back to it (to
	// PWM, as at start, while none has been taken).
	const ResultCode nResult = QX_QVR_Light_SetCHMode(m_nBoardType, m_hDevice, m_nChannel, nMode);
	if (nResult == RC_OK)
	{
		m_nChMode = nMode;
		m_bChModeTaken = TRUE;
	}
	else
	{
		const BOOL bStrobe = m_bChModeTaken && m_nChMode == MODE_STROBE;
		CheckRadioButton(IDC_RADIO_PWM, IDC_RADIO_STROBE, bStrobe ? IDC_RADIO_STROBE : IDC_RADIO_PWM);
	}
	SettingDone(nResult);
}

void CQVRDeviceSampleDlg::OnBtnStrobeSwitch()
{
	UpdateData(TRUE);
	if (!CheckConnection())
		return;
	SettingDone(QX_QVR_Light_SetChStsOnOff(m_nBoardType, m_hDevice, m_nChannel, CH_STS_STROBE));
}

void CQVRDeviceSampleDlg::OnBtnAllChannelsOn()
{
	if (!CheckConnection())
		return;
	SettingDone(QX_QVR_Light_Set_AllChStsOnOff(m_nBoardType, m_hDevice, CH_STS_ON));
}

void CQVRDeviceSampleDlg::OnBtnAllChannelsOff()
{
	if (!CheckConnection())
		return;
	SettingDone(QX_QVR_Light_Set_AllChStsOnOff(m_nBoardType, m_hDevice, CH_STS_OFF));
}

/////////////////////////////////////////////////////////////////////////////
// Inputs, outputs and the input filter

void CQVRDeviceSampleDlg::OnTimer(UINT_PTR nIDEvent)
{
	if (nIDEvent == TIMER_REFRESH)
	{
		RefreshDiState();
		RefreshDoState();
	}
	CDialog::OnTimer(nIDEvent);
}

void CQVRDeviceSampleDlg::ShowLamps(int nFirstLamp, LineWord dwLines)
{
	for (int n = 0; n < LINE_COUNT; n++)
	{
		const HICON hLamp = (dwLines & (1U << n)) != 0 ? m_hLampOn : m_hLampOff;
		SendDlgItemMessage(nFirstLamp + n, STM_SETICON, reinterpret_cast<WPARAM>(hLamp), 0);
	}
}

void CQVRDeviceSampleDlg::RefreshDiState()
{
	if (!m_bConnected)
		return;
	LineWord Inputsta = 0;
	QX_QVR_DI_ReadLine_dW(m_nBoardType, m_hDevice, &Inputsta);
	ShowLamps(IDC_LAMP_DI0, Inputsta);
}

void CQVRDeviceSampleDlg::RefreshDoState()
{
	if (!m_bConnected)
		return;

	LineWord Outputsta = 0;
	if (QX_QVR_DO_ReadBackLine_dW(m_nBoardType, m_hDevice, &Outputsta) != RC_OK)
	{
		// A lasting failure is shown once for the card, and only while no other
		// box or dialog is open over this one (the ticks go on inside them) and no
		// control holds the mouse (a press of the bar, a button held down, a
		// dropped list: the box would end it). The ticks after it leave the lamps
		// as they are until a read-back succeeds.
		if (m_hReadBackFailed != m_hDevice && IsWindowEnabled() && GetCapture() == NULL)
		{
			m_hReadBackFailed = m_hDevice;
			MessageBox(_T("ReadBackLine_dW函数执行失败！"));
		}
		return;
	}
	m_hReadBackFailed = 0;

	m_dwDoState = Outputsta;
	ShowLamps(IDC_LAMP_DO0, Outputsta);
	// Not inside an exchange that is under way: a refused field's prompt may be open in it.
	if (!m_bExchanging)
		UpdateData(FALSE);
}

void CQVRDeviceSampleDlg::CheckDo(int nLine)
{
	// The word holds what the card took; the check box keeps the person's tick.
	const LineWord dwBit = 1U << nLine;
	const LineWord dwWord = IsDlgButtonChecked(IDC_CHECK_DO0 + nLine) == BST_CHECKED ? m_dwDoState | dwBit
	                                                                                 : m_dwDoState & ~dwBit;
	WriteOutputs(dwWord);
}

void CQVRDeviceSampleDlg::WriteOutputs(LineWord dwWord)
{
	if (SettingDone(QX_QVR_DO_WriteLine_dW(m_nBoardType, m_hDevice, dwWord)))
		m_dwDoState = dwWord;
}

void CQVRDeviceSampleDlg::OnCheckDo0()  { CheckDo(0); }
void CQVRDeviceSampleDlg::OnCheckDo1()  { CheckDo(1); }
void CQVRDeviceSampleDlg::OnCheckDo2()  { CheckDo(2); }
void CQVRDeviceSampleDlg::OnCheckDo3()  { CheckDo(3); }
void CQVRDeviceSampleDlg::OnCheckDo4()  { CheckDo(4); }
void CQVRDeviceSampleDlg::OnCheckDo5()  { CheckDo(5); }
void CQVRDeviceSampleDlg::OnCheckDo6()  { CheckDo(6); }
void CQVRDeviceSampleDlg::OnCheckDo7()  { CheckDo(7); }
void CQVRDeviceSampleDlg::OnCheckDo8()  { CheckDo(8); }
void CQVRDeviceSampleDlg::OnCheckDo9()  { CheckDo(9); }
void CQVRDeviceSampleDlg::OnCheckDo10() { CheckDo(10); }
void CQVRDeviceSampleDlg::OnCheckDo11() { CheckDo(11); }
void CQVRDeviceSampleDlg::OnCheckDo12() { CheckDo(12); }
void CQVRDeviceSampleDlg::OnCheckDo13() { CheckDo(13); }
void CQVRDeviceSampleDlg::OnCheckDo14() { CheckDo(14); }

void CQVRDeviceSampleDlg::OnCheckDo15()
{
	CheckDo(15);
	::Sleep(10);
}

void CQVRDeviceSampleDlg::OnBtnAllDoOn()
{
	WriteOutputs(0xFFFFFFFF);
}

void CQVRDeviceSampleDlg::OnBtnAllDoOff()
{
	WriteOutputs(0);
}

void CQVRDeviceSampleDlg::OnBtnSetFilter()
{
	// An entry that the exchange refused is not sent: its prompt says why.
	if (!UpdateData(TRUE))
		return;
	SettingDone(QX_QVR_DI_SetFilter(m_nBoardType, m_hDevice, static_cast<FilterTime>(m_nFilterTime)));
}

void CQVRDeviceSampleDlg::OnBtnGetFilter()
{
	FilterTime nGetFilterTime = 0;
	if (QX_QVR_DI_GetFilter(m_nBoardType, m_hDevice, &nGetFilterTime) != RC_OK)
		m_strFilterRead = _T("获取滤波时间失败！ ");
	else
		m_strFilterRead.Format(_T("滤波时间：%d "), static_cast<int>(nGetFilterTime));
	UpdateData(FALSE);
}
