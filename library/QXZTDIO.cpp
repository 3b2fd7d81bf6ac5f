// QXZTDIO.cpp - the device class CQXZTDIO: open and close, the byte accessors and
// the register operations of the light channels, digital inputs and outputs.
#include "stdafx.h"
#include "QXZTDIO.h"

#include <CH367DLL64.h>

ULONG_PTR g_ulIoBase = 0;

namespace {

// The base that each bridge's latest successful base fetch gave. g_ulIoBase follows
// the latest open; a bridge's own base keeps each device's transfers on its own
// card while several cards are open, and after another card's open failed behind
// its base fetch. A bridge that has no base of its own yet uses g_ulIoBase.
struct BridgeIoBase
{
	bool bKnown;
	ULONG_PTR ulBase;
};
BridgeIoBase s_aBridgeIoBase[QVR_BRIDGES];

ULONG_PTR IoBaseOf(UINT nIndex)
{
	if (nIndex < QVR_BRIDGES && s_aBridgeIoBase[nIndex].bKnown)
		return s_aBridgeIoBase[nIndex].ulBase;
	return g_ulIoBase;
}

PVOID IoAddress(UINT nIndex, ULONG nOffset)
{
	return reinterpret_cast<PVOID>(IoBaseOf(nIndex) + ULONG_PTR(nOffset));
}

bool IsChannel(int nChannel)
{
	return nChannel >= 0 && nChannel < QVR_CHANNELS;
}

bool IsState(int nState)
{
	return nState >= CH_STS_OFF && nState <= CH_STS_STROBE;
}

bool HasNegative(const int anValue[QVR_CHANNELS])
{
	for (int i = 0; i < QVR_CHANNELS; i++)
	{
		if (anValue[i] < 0)
			return true;
	}
	return false;
}

// The (first, second) mode bits of each channel mode.
const struct
{
	bool bFirst;
	bool bSecond;
} s_aModeBits[QVR_MODE_MAX + 1] =
{
	{ true,  false }, // 0
	{ true,  false }, // 1, stored as 0
	{ false, false }, // 2
	{ false, true  }, // 3
	{ true,  true  }, // 4
};

// The default set-up of every channel.
const int DEFAULT_MODE = 0;
const int DEFAULT_DELAY = 10;
const int DEFAULT_DURATION = 100;
const int DEFAULT_INTENSITY = 50;

const int INTERRUPT_MODE = 0;

// The register and the bit mask of digital line nLine (at most 15) of a group.
// Lines 0 to 7 lie in the low register, 8 to 15 in the high one. A negative line
// addresses the low register with the line itself as bit number; its mask is
// 1 << (bit number mod 32), which for most negative lines names no bit of the byte.
void AddressLine(int nLine, ULONG nRegLow, ULONG nRegHigh, ULONG* pnReg, UINT* pnMask)
{
	const bool bLow = nLine < QVR_LINES_PER_REG;
	const int nBit = bLow ? nLine : nLine - QVR_LINES_PER_REG;
	*pnReg = bLow ? nRegLow : nRegHigh;
	*pnMask = 1U << (UINT(nBit) & 31U);
}

} // namespace

/////////////////////////////////////////////////////////////////////////////
// Construction

CQXZTDIO::CQXZTDIO()
	: m_hSendReadEvent(NULL)
	, m_byLiveMark(QVR_LIVE_MARK)
	, m_nDevIndex(0)
	, m_bOpened(false)
{
}

CQXZTDIO::~CQXZTDIO()
{
	m_arySlaveIPParam.RemoveAll();
}

/////////////////////////////////////////////////////////////////////////////
// Open and close

bool CQXZTDIO::OpenDevice(int nIndex, int* pnBoardType)
{
	const ULONG ulIndex = ULONG(nIndex);
	m_bOpened = false;

	if (CH367mOpenDevice(ulIndex, FALSE, TRUE, INTERRUPT_MODE) == INVALID_HANDLE_VALUE)
	{
		CString strMessage;
		strMessage.Format("无法打开设备%d,请确保设备已经插入", nIndex);
		AfxMessageBox(strMessage, MB_OK | MB_ICONERROR);
		return false;
	}

	// Only the cards' bridges are taken: the low byte of the Device ID tells them.
	UCHAR mByte = 0;
	CH367mReadConfig(ulIndex, reinterpret_cast<PVOID>(ULONG_PTR(PCI_CFG_DEVICE_ID_LOW)), &mByte);
	if (mByte != BRIDGE_DEVICE_ID_LOW_B && mByte != BRIDGE_DEVICE_ID_LOW_A)
	{
		CH367mCloseDevice(ulIndex);
		return false;
	}

	// Reopened before the base fetch; a reopen that fails shows as a failed fetch.
	CH367mCloseDevice(ulIndex);
	CH367mOpenDevice(ulIndex, FALSE, TRUE, INTERRUPT_MODE);

	if (!CH367mGetIoBaseAddr(ulIndex, reinterpret_cast<PVOID*>(&g_ulIoBase)))
	{
		AfxMessageBox("未能识别到设备", MB_OK);
		CH367mCloseDevice(ulIndex);
		return false;
	}
	if (ulIndex < QVR_BRIDGES)
		s_aBridgeIoBase[ulIndex] = { true, g_ulIoBase };

	// Results not tested: the open goes on either way.
	UCHAR oByte = 0;
	CH367mReadIoByte(ulIndex, reinterpret_cast<PVOID>(g_ulIoBase + REG_SETUP), &oByte);
	oByte = UCHAR((oByte & SETUP_KEEP_MASK) | SETUP_LOW_NIBBLE);
	CH367mWriteIoByte(ulIndex, reinterpret_cast<PVOID>(g_ulIoBase + REG_SETUP), oByte);

	BYTE nTemp = 0;
	if (PCIe_IO_ReadByte(ulIndex, REG_BOARD_TYPE, &nTemp) == RC_IO_FAILED)
	{
		CH367mCloseDevice(ulIndex);
		return false;
	}

	m_bOpened = true;
	*pnBoardType = nTemp;
	m_nDevIndex = nIndex;
	m_hSendReadEvent = ::CreateEventA(NULL, FALSE, TRUE, "EtSendRead");
	return true;
}

bool CQXZTDIO::CloseDevice()
{
	if (!m_bOpened)
		return true;

	m_bOpened = false;
	if (m_hSendReadEvent != NULL)
		::CloseHandle(m_hSendReadEvent);
	m_hSendReadEvent = NULL;
	CH367mCloseDevice(ULONG(m_nDevIndex));
	return true;
}

/////////////////////////////////////////////////////////////////////////////
// Byte accessors

UINT CQXZTDIO::PCIe_IO_ReadByte(UINT nIndex, ULONG nOffset, BYTE* pbyValue)
{
	return CH367mReadIoByte(nIndex, IoAddress(nIndex, nOffset), pbyValue) ? RC_OK : RC_IO_FAILED;
}

UINT CQXZTDIO::PCIe_IO_WriteByte(UINT nIndex, ULONG nOffset, BYTE byValue)
{
	return CH367mWriteIoByte(nIndex, IoAddress(nIndex, nOffset), byValue) ? RC_OK : RC_IO_FAILED;
}

UINT CQXZTDIO::WQ_PCIe_DB_ReadByte(UINT nIndex, ULONG nOffset, BYTE* pbyValue)
{
	return PCIe_IO_ReadByte(nIndex, nOffset, pbyValue);
}

UINT CQXZTDIO::WQ_PCIe_DB_WriteByte(UINT nIndex, ULONG nOffset, BYTE byValue)
{
	return PCIe_IO_WriteByte(nIndex, nOffset, byValue);
}

UINT CQXZTDIO::ReadReg(ULONG nOffset, BYTE* pbyValue)
{
	return WQ_PCIe_DB_ReadByte(UINT(m_nDevIndex), nOffset, pbyValue);
}

UINT CQXZTDIO::WriteReg(ULONG nOffset, BYTE byValue)
{
	return WQ_PCIe_DB_WriteByte(UINT(m_nDevIndex), nOffset, byValue);
}

/////////////////////////////////////////////////////////////////////////////
// Module

bool CQXZTDIO::Module_ConnectSts(int /*nBoardType*/)
{
	return m_bOpened;
}

UINT CQXZTDIO::Module_Get_ManuInfo(int, void*, void*, void*, void*, void*, void*, void*) { return RC_OK; }
UINT CQXZTDIO::Module_Get_CurrentVer(int, void*, void*, void*) { return RC_OK; }
UINT CQXZTDIO::Module_Get_CardInfo(int, void*, void*, void*) { return RC_OK; }
bool CQXZTDIO::LoadLightParam(int, void*) { return true; }
bool CQXZTDIO::SaveLightParam(int, void*) { return true; }

/////////////////////////////////////////////////////////////////////////////
// Light channels

UINT CQXZTDIO::Light_Slave_Init(int nBoardType)
{
	// Each call stops at its own first failure; the set-up goes on regardless.
	Light_Set_AllChStsOnOff(nBoardType, CH_STS_OFF);
	for (int nChannel = 0; nChannel < QVR_CHANNELS; nChannel++)
	{
		Light_SetCHMode(nBoardType, nChannel, DEFAULT_MODE);
		Light_Set_TriggerDelay(nBoardType, nChannel, DEFAULT_DELAY);
		Light_Set_StrobeDuration(nBoardType, nChannel, DEFAULT_DURATION);
		Light_Set_Intensity(nBoardType, nChannel, DEFAULT_INTENSITY);
	}
	return RC_OK;
}

UINT CQXZTDIO::Light_Set_Intensity(int /*nBoardType*/, int nChannel, int nIntensity)
{
	// No upper bound: the low byte is written.
	if (!IsChannel(nChannel) || nIntensity < 0)
		return RC_BAD_ARGUMENT;
	return WriteReg(REG_CH_INTENSITY(nChannel), BYTE(nIntensity & 0xFF));
}

UINT CQXZTDIO::Light_Get_Intensity(int /*nBoardType*/, int nChannel, int* pnIntensity)
{
	if (!IsChannel(nChannel))
		return RC_BAD_ARGUMENT;
	BYTE byIntensity = 0;
	const UINT nResult = ReadReg(REG_CH_INTENSITY(nChannel), &byIntensity);
	if (nResult != RC_OK)
		return nResult;
	*pnIntensity = byIntensity;
	return RC_OK;
}

UINT CQXZTDIO::Light_SetChStsOnOff(int /*nBoardType*/, int nChannel, int nState)
{
	// A negative state switches off.
	if (!IsChannel(nChannel) || nState > CH_STS_STROBE)
		return RC_BAD_ARGUMENT;

	BYTE byMode = 0;
	BYTE byOnOff = 0;
	UINT nResult = ReadReg(REG_CH_MODE, &byMode);
	if (nResult != RC_OK)
		return nResult;
	nResult = ReadReg(REG_CH_ONOFF, &byOnOff);
	if (nResult != RC_OK)
		return nResult;

	const BYTE byChannel = CH_BIT(nChannel);
	if (nState == CH_STS_ON || nState == CH_STS_STROBE)
	{
		// On and strobe act only where the channel's first mode bit is set.
		if ((byMode & byChannel) == 0)
			return RC_OK;
		if (nState == CH_STS_ON)
			return WriteReg(REG_CH_ONOFF, BYTE(byOnOff | byChannel));
		return WriteReg(REG_STROBE_SWITCH, byChannel);
	}
	return WriteReg(REG_CH_ONOFF, BYTE(byOnOff & ~byChannel));
}

UINT CQXZTDIO::Light_SetCHMode(int /*nBoardType*/, int nChannel, int nMode)
{
	if (!IsChannel(nChannel))
		return RC_BAD_ARGUMENT;

	BYTE byMode = 0;
	const UINT nResult = ReadReg(REG_CH_MODE, &byMode);
	if (nResult != RC_OK)
		return nResult;
	// The mode is tested only after the read.
	if (nMode < 0 || nMode > QVR_MODE_MAX)
		return RC_BAD_ARGUMENT;

	byMode &= BYTE(~(CH_BIT(nChannel) | CH_MODE2_BIT(nChannel)));
	if (s_aModeBits[nMode].bFirst)
		byMode |= CH_BIT(nChannel);
	if (s_aModeBits[nMode].bSecond)
		byMode |= CH_MODE2_BIT(nChannel);
	return WriteReg(REG_CH_MODE, byMode);
}

UINT CQXZTDIO::Light_GetCHMode(int /*nBoardType*/, int nChannel, int* pnMode)
{
	if (!IsChannel(nChannel))
		return RC_BAD_ARGUMENT;

	BYTE byMode = 0;
	const UINT nResult = ReadReg(REG_CH_MODE, &byMode);
	if (nResult != RC_OK)
		return nResult;

	const bool bFirst = (byMode & CH_BIT(nChannel)) != 0;
	const bool bSecond = (byMode & CH_MODE2_BIT(nChannel)) != 0;
	for (int nMode = 0; nMode <= QVR_MODE_MAX; nMode++)
	{
		// Modes 0 and 1 share their bits; the first match, 0, is the one read back.
		if (s_aModeBits[nMode].bFirst == bFirst && s_aModeBits[nMode].bSecond == bSecond)
		{
			*pnMode = nMode;
			break;
		}
	}
	return RC_OK;
}

UINT CQXZTDIO::SetTime(int nChannel, int nTime, PFN_CH_REG pfnRegLow, PFN_CH_REG pfnRegHigh)
{
	if (!IsChannel(nChannel) || nTime < 0 || nTime > QVR_TIME_MAX)
		return RC_BAD_ARGUMENT;

	const UINT nCount = UINT(nTime) / QVR_TIME_STEP;
	const UINT nResult = WriteReg(pfnRegLow(nChannel), BYTE(nCount & 0xFF));
	if (nResult != RC_OK)
		return nResult;
	return WriteReg(pfnRegHigh(nChannel), BYTE((nCount >> 8) & 0xFF));
}

UINT CQXZTDIO::GetTime(int nChannel, int* pnTime, PFN_CH_REG pfnRegLow, PFN_CH_REG pfnRegHigh)
{
	if (!IsChannel(nChannel))
		return RC_BAD_ARGUMENT;

	BYTE byLow = 0;
	BYTE byHigh = 0;
	UINT nResult = ReadReg(pfnRegLow(nChannel), &byLow);
	if (nResult != RC_OK)
		return nResult;
	nResult = ReadReg(pfnRegHigh(nChannel), &byHigh);
	if (nResult != RC_OK)
		return nResult;
	// The upper nibble of the high register does not count.
	*pnTime = int(((byHigh & 0x0FU) << 8) | byLow) * QVR_TIME_STEP;
	return RC_OK;
}

UINT CQXZTDIO::Light_Set_TriggerDelay(int /*nBoardType*/, int nChannel, int nDelay)
{
	return SetTime(nChannel, nDelay, REG_CH_DELAY_LO, REG_CH_DELAY_HI);
}

UINT CQXZTDIO::Light_Get_TriggerDelay(int /*nBoardType*/, int nChannel, int* pnDelay)
{
	return GetTime(nChannel, pnDelay, REG_CH_DELAY_LO, REG_CH_DELAY_HI);
}

UINT CQXZTDIO::Light_Set_StrobeDuration(int /*nBoardType*/, int nChannel, int nDuration)
{
	return SetTime(nChannel, nDuration, REG_CH_DURATION_LO, REG_CH_DURATION_HI);
}

UINT CQXZTDIO::Light_Get_StrobeDuration(int /*nBoardType*/, int nChannel, int* pnDuration)
{
	return GetTime(nChannel, pnDuration, REG_CH_DURATION_LO, REG_CH_DURATION_HI);
}

UINT CQXZTDIO::WriteIntensities(const int anIntensity[QVR_CHANNELS])
{
	UINT nResult = RC_OK;
	for (int nChannel = 0; nChannel < QVR_CHANNELS && nResult == RC_OK; nChannel++)
		nResult = WriteReg(REG_CH_INTENSITY(nChannel), BYTE(anIntensity[nChannel] & 0xFF));
	return nResult;
}

UINT CQXZTDIO::Light_Set_AllIntensity(int /*nBoardType*/, int nIntensity0, int nIntensity1, int nIntensity2, int nIntensity3)
{
	const int anIntensity[QVR_CHANNELS] = { nIntensity0, nIntensity1, nIntensity2, nIntensity3 };
	if (HasNegative(anIntensity))
		return RC_BAD_ARGUMENT;
	return WriteIntensities(anIntensity);
}

UINT CQXZTDIO::Light_Set_AllChStsOnOff(int /*nBoardType*/, int nState)
{
	if (!IsState(nState))
		return RC_BAD_ARGUMENT;
	if (nState == CH_STS_OFF)
		return WriteReg(REG_CH_ONOFF, 0);

	// On and strobe reach exactly the channels whose first mode bit is set; on
	// replaces the whole on/off register.
	BYTE byMode = 0;
	const UINT nResult = ReadReg(REG_CH_MODE, &byMode);
	if (nResult != RC_OK)
		return nResult;
	return WriteReg(nState == CH_STS_ON ? REG_CH_ONOFF : REG_STROBE_SWITCH, BYTE(byMode & CH_ALL_BITS));
}

UINT CQXZTDIO::Light_Get_AllChStsOnOff(int /*nBoardType*/, int* pnStates)
{
	// Stored whether or not the read succeeded: 0 after a failed read.
	BYTE byOnOff = 0;
	const UINT nResult = ReadReg(REG_CH_ONOFF, &byOnOff);
	*pnStates = byOnOff;
	return nResult;
}

UINT CQXZTDIO::Light_Set_Intensity_ChanelSts(int /*nBoardType*/, int nState, int nIntensity0, int nIntensity1, int nIntensity2, int nIntensity3)
{
	const int anIntensity[QVR_CHANNELS] = { nIntensity0, nIntensity1, nIntensity2, nIntensity3 };
	if (HasNegative(anIntensity) || !IsState(nState))
		return RC_BAD_ARGUMENT;

	const UINT nResult = WriteIntensities(anIntensity);
	if (nResult != RC_OK)
		return nResult;
	// All four channels, whatever their mode bits.
	switch (nState)
	{
	case CH_STS_ON:
		return WriteReg(REG_CH_ONOFF, CH_ALL_BITS);
	case CH_STS_STROBE:
		return WriteReg(REG_STROBE_SWITCH, CH_ALL_BITS);
	default:
		return WriteReg(REG_CH_ONOFF, 0);
	}
}

UINT CQXZTDIO::Light_SelChn(int, int) { return RC_OK; }
UINT CQXZTDIO::Light_GetTrigInStatus(int, void*) { return RC_OK; }
UINT CQXZTDIO::Light_GetTrigCount(int, int, void*) { return RC_OK; }
UINT CQXZTDIO::Light_SetTrigSteps(int, int, int) { return RC_OK; }
UINT CQXZTDIO::Light_GetTrigSteps(int, int, void*) { return RC_OK; }
UINT CQXZTDIO::Light_SetTrigStepIntensity(int, int, int, int) { return RC_OK; }
UINT CQXZTDIO::Light_GetTrigStepIntensity(int, int, int, void*) { return RC_OK; }
UINT CQXZTDIO::Light_Set_CurrentOut(int, int, int) { return RC_OK; }
UINT CQXZTDIO::Light_Get_CurrentOut(int, int, void*) { return RC_OK; }
UINT CQXZTDIO::Light_Set_AllCurrentOut(int, int, int, int, int) { return RC_OK; }
UINT CQXZTDIO::Light_Set_CurrentOut_ChanelSts(int, int, int, int, int, int) { return RC_OK; }
UINT CQXZTDIO::Light_Set_OutPutType(int, int) { return RC_OK; }
UINT CQXZTDIO::Light_Get_OutPutType(int, void*) { return RC_OK; }

/////////////////////////////////////////////////////////////////////////////
// Digital inputs, outputs and input filter

UINT CQXZTDIO::ReadLine(int nLine, ULONG nRegLow, ULONG nRegHigh, USHORT* pnValue)
{
	// A line above 15 is no error: it reads as 0 without a transfer.
	if (nLine > QVR_LINE_MAX)
	{
		*pnValue = 0;
		return RC_OK;
	}

	ULONG nReg = 0;
	UINT nMask = 0;
	AddressLine(nLine, nRegLow, nRegHigh, &nReg, &nMask);
	BYTE byValue = 0;
	const UINT nResult = ReadReg(nReg, &byValue);
	if (nResult != RC_OK)
		return nResult;
	*pnValue = (byValue & nMask) != 0 ? 1 : 0;
	return RC_OK;
}

UINT CQXZTDIO::ReadWord(ULONG nRegLow, ULONG nRegHigh, UINT* pnLines)
{
	// The high byte is sampled first.
	BYTE byHigh = 0;
	BYTE byLow = 0;
	UINT nResult = ReadReg(nRegHigh, &byHigh);
	if (nResult != RC_OK)
		return nResult;
	nResult = ReadReg(nRegLow, &byLow);
	if (nResult != RC_OK)
		return nResult;
	*pnLines = (UINT(byHigh) << 8) | byLow;
	return RC_OK;
}

UINT CQXZTDIO::DI_ReadPort(int /*nBoardType*/, int nLine, USHORT* pnValue)
{
	return ReadLine(nLine, REG_DI_LO, REG_DI_HI, pnValue);
}

UINT CQXZTDIO::DI_ReadLine_dW(int /*nBoardType*/, UINT* pnLines)
{
	return ReadWord(REG_DI_LO, REG_DI_HI, pnLines);
}

UINT CQXZTDIO::DI_SetFilter(int /*nBoardType*/, USHORT nFilter)
{
	if (nFilter > QVR_FILTER_MAX)
		return RC_BAD_ARGUMENT;
	return WriteReg(REG_DI_FILTER, BYTE(nFilter & QVR_FILTER_MAX));
}

UINT CQXZTDIO::DI_GetFilter(int /*nBoardType*/, USHORT* pnFilter)
{
	// The whole byte, also values that DI_SetFilter refuses.
	BYTE byFilter = 0;
	const UINT nResult = ReadReg(REG_DI_FILTER, &byFilter);
	if (nResult != RC_OK)
		return nResult;
	*pnFilter = byFilter;
	return RC_OK;
}

UINT CQXZTDIO::DI_CFG_DinMode(int, ULONG, ULONG) { return RC_OK; }
UINT CQXZTDIO::DI_Get_DinCount(int, ULONG, ULONG*, ULONG*) { return RC_OK; }

UINT CQXZTDIO::DO_WritePort(int /*nBoardType*/, int nLine, USHORT nValue)
{
	if (nLine > QVR_LINE_MAX)
		return RC_OK;

	ULONG nReg = 0;
	UINT nMask = 0;
	AddressLine(nLine, REG_DO_LO, REG_DO_HI, &nReg, &nMask);
	BYTE byOutputs = 0;
	const UINT nResult = ReadReg(nReg, &byOutputs);
	if (nResult != RC_OK)
		return nResult;
	// The other lines of the register are written back as the card reported them.
	byOutputs = nValue != 0 ? BYTE(byOutputs | nMask) : BYTE(byOutputs & ~nMask);
	return WriteReg(nReg, byOutputs);
}

UINT CQXZTDIO::DO_ReadBackPort(int /*nBoardType*/, int nLine, USHORT* pnValue)
{
	return ReadLine(nLine, REG_DO_LO, REG_DO_HI, pnValue);
}

UINT CQXZTDIO::DO_WriteLine_dW(int /*nBoardType*/, UINT nLines)
{
	// Bits 16 to 31 are ignored; outputs 0 to 7 are written first.
	const UINT nResult = WriteReg(REG_DO_LO, BYTE(nLines & 0xFF));
	if (nResult != RC_OK)
		return nResult;
	return WriteReg(REG_DO_HI, BYTE((nLines >> 8) & 0xFF));
}

UINT CQXZTDIO::DO_ReadBackLine_dW(int /*nBoardType*/, UINT* pnLines)
{
	return ReadWord(REG_DO_LO, REG_DO_HI, pnLines);
}

UINT CQXZTDIO::DO_CFG_DOutMode(int, ULONG, ULONG, ULONG, ULONG) { return RC_OK; }
UINT CQXZTDIO::DO_Get_DOutMode(int, ULONG, ULONG*, ULONG*, ULONG*) { return RC_OK; }

/////////////////////////////////////////////////////////////////////////////
// Helpers that nothing in the system calls

int CQXZTDIO::HexDigitValue(char ch)
{
	if (ch >= '0' && ch <= '9')
		return ch - '0';
	if (ch >= 'A' && ch <= 'F')
		return ch - 'A' + 10;
	if (ch >= 'a' && ch <= 'f')
		return ch - 'a' + 10;
	return 16;
}

int CQXZTDIO::HexTextToBytes(CString strText, BYTE* pbyBytes)
{
	// Pairs of digits, high digit first; spaces between pairs are skipped. A pair
	// with a character that is no digit (a space inside a pair among them) ends
	// the conversion with 0; a last digit without a partner is ignored.
	const int nLength = strText.GetLength();
	int nBytes = 0;
	int i = 0;
	while (i < nLength)
	{
		if (strText[i] == ' ')
		{
			i++;
			continue;
		}
		if (i + 1 >= nLength)
			break;
		const int nHigh = HexDigitValue(strText[i]);
		const int nLow = HexDigitValue(strText[i + 1]);
		if (nHigh > 15 || nLow > 15)
			return 0;
		pbyBytes[nBytes++] = BYTE((nHigh << 4) | nLow);
		i += 2;
	}
	return nBytes;
}

void CQXZTDIO::FindSlaveIPParam(Tag_SlaveIPParam* pParam)
{
	for (INT_PTR i = 0; i < m_arySlaveIPParam.GetSize(); i++)
	{
		if (m_arySlaveIPParam[i].nSlaveNo == pParam->nSlaveNo)
		{
			*pParam = m_arySlaveIPParam[i];
			return;
		}
	}
}

void CQXZTDIO::SetSlaveIPParam(Tag_SlaveIPParam* pParam)
{
	for (INT_PTR i = 0; i < m_arySlaveIPParam.GetSize(); i++)
	{
		if (m_arySlaveIPParam[i].nSlaveNo == pParam->nSlaveNo)
		{
			m_arySlaveIPParam[i] = *pParam;
			return;
		}
	}
	m_arySlaveIPParam.Add(*pParam);
}
