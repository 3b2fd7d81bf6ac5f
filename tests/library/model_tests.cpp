// model_tests.cpp - long seeded random sequences of the light, input and output
// operations, each call checked against a model of the card's registers: the
// result, what was stored for the caller, every transfer made and the whole
// register file of every card afterwards. Transfer failures and input changes
// are mixed in at random.
#include "CardFixture.h"

#include <climits>
#include <cstdint>
#include <deque>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

/////////////////////////////////////////////////////////////////////////////
// The card's registers

const ULONG REG_STROBE_SWITCH = 1;
// Holds two bits for each channel n: bit n and bit n + 4. SetChMode packs them and GetChMode
// unpacks them; bit n also decides whether SetChSts and SetAllChSts may switch the channel on or
// strobe it.
const ULONG REG_CH_MODE = 2;
const ULONG REG_CH_ONOFF = 17;
const ULONG REG_DI_FILTER = 65;
const ULONG REG_DI_LO = 66;
const ULONG REG_DI_HI = 67;
const ULONG REG_DO_LO = 68;
const ULONG REG_DO_HI = 69;

// A channel's registers are 16 apart: brightness at 4, trigger delay at 6 (low)
// and 7 (high), strobe duration at 8 and 9.
const ULONG REG_INTENSITY_0 = 4;
const ULONG REG_DELAY_LOW_0 = 6;
const ULONG REG_DURATION_LOW_0 = 8;

// The callers check the channel first. A negative one would wrap in the unsigned product and index
// far outside the register array. Example: the delay of channel 2 lies in 6 + 32 = 38 (low) and 39
// (high).
ULONG ChannelReg(ULONG nRegOfChannel0, int nChannel) { return nRegOfChannel0 + 16 * ULONG(nChannel); }
ULONG IntensityReg(int nChannel) { return ChannelReg(REG_INTENSITY_0, nChannel); }

// The step count takes 12 bits: eight in the low register and four in the high one, which is why
// GetTime keeps only the low four bits of the high register.
const int MAX_TIME = 20475; // 4095 steps of 5

/////////////////////////////////////////////////////////////////////////////
// The model

// The transfers of all modelled cards pass here. Like CH367Sim_FailTransfer, one
// countdown fault may be armed: the nth transfer from arming fails, on any card,
// and the fault is spent; one that outlives a call strikes in a later one.
struct ModelBus
{
	ULONG nFailIn = 0; // transfers to go before the failing one, plus one; 0: none
	std::vector<Transfer> transfers; // this call's transfers

	// Must be called exactly once per transfer, before its effect is applied. With nFailIn at 2
	// the first call counts down to 1 and lets the transfer through, and the second reaches 0 and
	// strikes. The test for 0 keeps a spent fault from wrapping round to a huge count.
	bool Strikes()
	{
		if (nFailIn == 0)
			return false;
		return --nFailIn == 0;
	}
};

// What a call leaves in the caller's variable.
struct ModelOut
{
	// Stays false when the operation fails before its store, and CheckGuarded then expects the
	// caller's variable to be untouched.
	bool bStored = false;
	ULONG nValue = 0;

	void Store(ULONG n)
	{
		bStored = true;
		nValue = n;
	}
};

// One card's 256 registers and the operations as sequences of byte transfers.
// Outputs and every other register read back what was last written; the inputs
// (66, 67) ignore writes and change only from the card's side.
class CCardModel
{
public:
	// The bus is shared, not owned, and must outlive the card. Copies of a card keep pointing to
	// the same bus, so the fault countdown runs across all cards.
	explicit CCardModel(ModelBus* pBus) : m_pBus(pBus) {}

	// Open to the test, which fills it at the start and changes it when the card's side acts. Such
	// changes bypass Read and Write, so they add no transfer and do not advance the fault
	// countdown.
	UCHAR m_abyReg[CH367SIM_WINDOW] = {};

	// ---- light channels

	ResultCode SlaveInit()
	{
		// Every step is made whatever the one before gave.
		SetAllChSts(CH_STS_OFF);
		// Without a failure, initialising takes 29 transfers: one to switch all channels off, then
		// seven per channel (mode read and write, two for each of the two times, one for
		// intensity). A failed mode read drops the write after it, and a failed low time byte
		// drops the high one.
		for (int nChannel = 0; nChannel < 4; nChannel++)
		{
			SetChMode(nChannel, 0);
			SetTime(nChannel, 10, REG_DELAY_LOW_0);
			SetTime(nChannel, 100, REG_DURATION_LOW_0);
			SetIntensity(nChannel, 50);
		}
		// The results of the steps are dropped, so a transfer failure on the way shows only in the
		// transfers and registers, not in the result.
		return RC_OK;
	}

	ResultCode SetIntensity(int nChannel, int nIntensity)
	{
		if (!IsChannel(nChannel) || nIntensity < 0)
			return RC_BAD_ARGUMENT;
		// There is no upper limit: larger values lose their high bits. 300 is written as 44 and
		// 256 as 0, both with RC_OK.
		return WriteRc(IntensityReg(nChannel), UCHAR(nIntensity & 0xFF));
	}

	ResultCode GetIntensity(int nChannel, ModelOut& out)
	{
		if (!IsChannel(nChannel))
			return RC_BAD_ARGUMENT;
		UCHAR byValue;
		if (!Read(IntensityReg(nChannel), byValue))
			return RC_IO_FAILED;
		out.Store(byValue);
		return RC_OK;
	}

	ResultCode SetChSts(int nChannel, int nState)
	{
		// Only the upper end is tested here. A negative state passes and ends in the last return
		// as off, whereas SetAllChSts and SetIntensityChSts refuse it.
		if (!IsChannel(nChannel) || nState > CH_STS_STROBE)
			return RC_BAD_ARGUMENT;
		UCHAR byMode, byOnOff;
		// Both registers are read for every state, even off, which does not need the mode. A
		// failing first read skips the second, so the expected transfers then hold just one entry.
		if (!Read(REG_CH_MODE, byMode) || !Read(REG_CH_ONOFF, byOnOff))
			return RC_IO_FAILED;
		const UCHAR byBit = UCHAR(1 << nChannel);
		// A channel whose first mode bit is clear is not switched on, yet the call succeeds after
		// two reads and no write. Otherwise the bit is merged: with 0x05 in the register,
		// switching on channel 1 writes 0x07.
		if (nState == CH_STS_ON)
			return (byMode & byBit) ? WriteRc(REG_CH_ONOFF, UCHAR(byOnOff | byBit)) : ResultCode(RC_OK);
		// Unlike the on/off register, the strobe switch gets this channel's bit alone; what it
		// held before is neither read nor kept.
		if (nState == CH_STS_STROBE)
			return (byMode & byBit) ? WriteRc(REG_STROBE_SWITCH, byBit) : ResultCode(RC_OK);
		return WriteRc(REG_CH_ONOFF, UCHAR(byOnOff & ~byBit)); // off, or any negative state
	}

	ResultCode SetChMode(int nChannel, int nMode)
	{
		if (!IsChannel(nChannel))
			return RC_BAD_ARGUMENT;
		UCHAR byMode;
		// The read comes before the mode is checked. So mode 5 on a valid channel still makes one
		// transfer, and if that one fails the result is RC_IO_FAILED, not RC_BAD_ARGUMENT.
		if (!Read(REG_CH_MODE, byMode))
			return RC_IO_FAILED;
		if (nMode < 0 || nMode > 4)
			return RC_BAD_ARGUMENT;
		const UCHAR byFirst = UCHAR(1 << nChannel), bySecond = UCHAR(0x10 << nChannel);
		// Clears both bits of this channel first, so that the old mode leaves nothing behind and
		// the other channels keep theirs. For channel 2 the bits are 0x04 and 0x40: mode 4 sets
		// both, 0 and 1 only 0x04, 3 only 0x40, and 2 neither.
		byMode &= UCHAR(~(byFirst | bySecond));
		if (nMode == 0 || nMode == 1 || nMode == 4)
			byMode |= byFirst;
		if (nMode == 3 || nMode == 4)
			byMode |= bySecond;
		return WriteRc(REG_CH_MODE, byMode);
	}

	ResultCode GetChMode(int nChannel, ModelOut& out)
	{
		if (!IsChannel(nChannel))
			return RC_BAD_ARGUMENT;
		UCHAR byMode;
		if (!Read(REG_CH_MODE, byMode))
			return RC_IO_FAILED;
		const bool bFirst = (byMode & (1 << nChannel)) != 0, bSecond = (byMode & (0x10 << nChannel)) != 0;
		// The reverse of SetChMode, except that modes 0 and 1 share one bit pattern: a channel set
		// to mode 1 reads back as 0.
		out.Store(bFirst ? (bSecond ? 4 : 0) : (bSecond ? 3 : 2));
		return RC_OK;
	}

	// Trigger delay and strobe duration alike, on the channel's register pair whose
	// low register is nLowReg0 for channel 0.
	ResultCode SetTime(int nChannel, int nTime, ULONG nLowReg0)
	{
		if (!IsChannel(nChannel) || nTime < 0 || nTime > MAX_TIME)
			return RC_BAD_ARGUMENT;
		const ULONG nLowReg = ChannelReg(nLowReg0, nChannel);
		// Division drops the remainder: 12 becomes 2 steps and reads back as 10. 1284 becomes 256
		// steps, written as low byte 0 and high byte 1.
		const int nSteps = nTime / 5;
		// The low byte goes first, and a failure here ends the call. If the high byte fails
		// instead, the new low byte stays in the register beside the old high one.
		if (!Write(nLowReg, UCHAR(nSteps & 0xFF)))
			return RC_IO_FAILED;
		return WriteRc(nLowReg + 1, UCHAR((nSteps >> 8) & 0xFF));
	}

	ResultCode GetTime(int nChannel, ULONG nLowReg0, ModelOut& out)
	{
		if (!IsChannel(nChannel))
			return RC_BAD_ARGUMENT;
		const ULONG nLowReg = ChannelReg(nLowReg0, nChannel);
		UCHAR byLow, byHigh;
		if (!Read(nLowReg, byLow) || !Read(nLowReg + 1, byHigh))
			return RC_IO_FAILED;
		// The mask matters because the high register may hold any byte, set at the start or from
		// the card's side. With 0xF3 high and 0x10 low the result is (3 * 256 + 16) * 5 = 3920.
		out.Store(((byHigh & 0x0F) * 256 + byLow) * 5);
		return RC_OK;
	}

	ResultCode SetAllIntensity(const int* pnIntensity)
	{
		// All four values are checked before the first write, so a negative last one leaves every
		// channel as it was.
		for (int i = 0; i < 4; i++)
			if (pnIntensity[i] < 0)
				return RC_BAD_ARGUMENT;
		return WriteIntensities(pnIntensity);
	}

	ResultCode SetAllChSts(int nState)
	{
		if (nState < CH_STS_OFF || nState > CH_STS_STROBE)
			return RC_BAD_ARGUMENT;
		// Off ignores the mode bits and needs a single write. On and strobe read the mode register
		// first.
		if (nState == CH_STS_OFF)
			return WriteRc(REG_CH_ONOFF, 0);
		UCHAR byMode;
		if (!Read(REG_CH_MODE, byMode))
			return RC_IO_FAILED;
		// The low four mode bits become the whole new register value. With mode bits 0x65 the
		// write is 0x05: for on, channels 0 and 2 end up on and the other two off, whatever they
		// were before.
		return WriteRc(nState == CH_STS_ON ? REG_CH_ONOFF : REG_STROBE_SWITCH, UCHAR(byMode & 0x0F));
	}

	ResultCode GetAllChSts(ModelOut& out)
	{
		UCHAR byOnOff = 0; // stored even when the read fails
		const bool bOk = Read(REG_CH_ONOFF, byOnOff);
		// The byte is passed on whole, including bits above the four channels. After a failed read
		// it is 0, because Read leaves its argument alone on failure; the caller's variable is
		// thus overwritten although the result is RC_IO_FAILED.
		out.Store(byOnOff);
		return bOk ? RC_OK : RC_IO_FAILED;
	}

	ResultCode SetIntensityChSts(int nState, const int* pnIntensity)
	{
		for (int i = 0; i < 4; i++)
			if (pnIntensity[i] < 0)
				return RC_BAD_ARGUMENT;
		if (nState < CH_STS_OFF || nState > CH_STS_STROBE)
			return RC_BAD_ARGUMENT;
		// The switch register is written only when all four intensities went through. After a
		// failure part way, the channels already written keep their new intensity.
		if (WriteIntensities(pnIntensity) != RC_OK)
			return RC_IO_FAILED;
		// The mode bits are not consulted: all four channels switch.
		if (nState == CH_STS_ON)
			return WriteRc(REG_CH_ONOFF, 0x0F);
		if (nState == CH_STS_STROBE)
			return WriteRc(REG_STROBE_SWITCH, 0x0F);
		return WriteRc(REG_CH_ONOFF, 0);
	}

	// ---- digital inputs, outputs and input filter

	ResultCode ReadLine(int nLine, ULONG nLowReg, ModelOut& out)
	{
		ULONG nReg;
		UCHAR byMask;
		if (!AddressLine(nLine, nLowReg, nReg, byMask))
		{
			// A line above 15 counts as a success that reads 0, and it makes no transfer at all.
			out.Store(0);
			return RC_OK;
		}
		UCHAR byValue;
		if (!Read(nReg, byValue))
			return RC_IO_FAILED;
		// A line that names no bit has mask 0: its register is still read, so the transfer can
		// fail, but the value stored is 0.
		out.Store((byValue & byMask) ? 1 : 0);
		return RC_OK;
	}

	ResultCode ReadWord(ULONG nLowReg, ModelOut& out)
	{
		UCHAR byHigh, byLow;
		// The high byte is read first, while WriteOutputWord writes the low byte first. The order
		// counts, because transfers are compared in sequence and a fault may strike between the
		// two.
		if (!Read(nLowReg + 1, byHigh) || !Read(nLowReg, byLow))
			return RC_IO_FAILED;
		out.Store(ULONG(byHigh) * 256 + byLow);
		return RC_OK;
	}

	ResultCode SetFilter(USHORT nFilter)
	{
		// Refused before any transfer. The test uses the whole 16-bit value, since cutting it to a
		// byte first would turn 256 into an acceptable 0.
		if (nFilter > 127)
			return RC_BAD_ARGUMENT;
		return WriteRc(REG_DI_FILTER, UCHAR(nFilter));
	}

	ResultCode GetFilter(ModelOut& out)
	{
		UCHAR byValue;
		if (!Read(REG_DI_FILTER, byValue))
			return RC_IO_FAILED;
		out.Store(byValue);
		return RC_OK;
	}

	ResultCode WriteOutput(int nLine, USHORT nValue)
	{
		ULONG nReg;
		UCHAR byMask;
		// As in ReadLine, a line above 15 succeeds without a transfer.
		if (!AddressLine(nLine, REG_DO_LO, nReg, byMask))
			return RC_OK;
		UCHAR byValue;
		if (!Read(nReg, byValue))
			return RC_IO_FAILED;
		// Any nonzero value switches the line on. With mask 0 the byte just read is written back
		// unchanged, so a line that names no bit still costs a read and a write.
		byValue = nValue != 0 ? UCHAR(byValue | byMask) : UCHAR(byValue & ~byMask);
		return WriteRc(nReg, byValue);
	}

	ResultCode WriteOutputWord(LineWord nLines)
	{
		// Bits above the low 16 are dropped: 0x1A5 writes 0xA5 and then 0x01, and 0x10000 writes 0
		// twice. If the second write fails, the low eight lines have already changed.
		if (!Write(REG_DO_LO, UCHAR(nLines & 0xFF)))
			return RC_IO_FAILED;
		return WriteRc(REG_DO_HI, UCHAR((nLines >> 8) & 0xFF));
	}

private:
	static bool IsChannel(int nChannel) { return nChannel >= 0 && nChannel <= 3; }

	// A line above 15 addresses nothing. Up to 7 (negative lines too) it is bit
	// number nLine of the low register, 8 to 15 bit nLine - 8 of the high one; the
	// bit number counts modulo 32, and 8 to 31 name no bit of the byte.
	static bool AddressLine(int nLine, ULONG nLowReg, ULONG& nReg, UCHAR& byMask)
	{
		if (nLine > 15)
			return false;
		const int nBit = nLine <= 7 ? nLine : nLine - 8;
		nReg = nLine <= 7 ? nLowReg : nLowReg + 1;
		const unsigned nBitInWord = unsigned(nBit) & 31;
		byMask = nBitInWord < 8 ? UCHAR(1u << nBitInWord) : 0;
		return true;
	}

	ResultCode WriteIntensities(const int* pnIntensity)
	{
		// Stops at the first failing channel, so the later channels are not attempted.
		for (int i = 0; i < 4; i++)
			if (!Write(IntensityReg(i), UCHAR(pnIntensity[i] & 0xFF)))
				return RC_IO_FAILED;
		return RC_OK;
	}

	bool Read(ULONG nReg, UCHAR& byValue)
	{
		if (m_pBus->Strikes())
		{
			// The failed attempt is recorded too, and byValue keeps what the caller had in it.
			// GetAllChSts depends on that; the other callers return without using the value.
			m_pBus->transfers.push_back(RFail(nReg));
			return false;
		}
		byValue = m_abyReg[nReg];
		m_pBus->transfers.push_back(R(nReg, byValue));
		return true;
	}

	bool Write(ULONG nReg, UCHAR byValue)
	{
		if (m_pBus->Strikes())
		{
			// A failed write is recorded with the byte it tried to send, but the register keeps
			// its old content.
			m_pBus->transfers.push_back(WFail(nReg, byValue));
			return false;
		}
		// A write to an input register is a successful transfer without effect, so it is still
		// recorded below.
		if (nReg != REG_DI_LO && nReg != REG_DI_HI)
			m_abyReg[nReg] = byValue;
		m_pBus->transfers.push_back(W(nReg, byValue));
		return true;
	}

	ResultCode WriteRc(ULONG nReg, UCHAR byValue) { return Write(nReg, byValue) ? RC_OK : RC_IO_FAILED; }

	ModelBus* m_pBus;
};

/////////////////////////////////////////////////////////////////////////////
// The calls

enum Op
{
	// The order must match g_aOp, which is indexed by these values. This one must stay first,
	// because RandomCall draws the others from the range that begins right after it.
	OP_SLAVE_INIT,
	OP_SET_INTENSITY,
	OP_GET_INTENSITY,
	OP_SET_CH_STS,
	OP_SET_CH_MODE,
	OP_GET_CH_MODE,
	OP_SET_DELAY,
	OP_GET_DELAY,
	OP_SET_DURATION,
	OP_GET_DURATION,
	OP_SET_ALL_INTENSITY,
	OP_SET_ALL_CH_STS,
	OP_GET_ALL_CH_STS,
	OP_SET_INTENSITY_CH_STS,
	OP_DI_READ_PORT,
	OP_DI_READ_LINE_DW,
	OP_DI_SET_FILTER,
	OP_DI_GET_FILTER,
	OP_DO_WRITE_PORT,
	OP_DO_READ_BACK_PORT,
	OP_DO_WRITE_LINE_DW,
	OP_DO_READ_BACK_LINE_DW,
	OP_COUNT
};

enum OutKind
{
	OUT_NONE,
	OUT_INT,   // int or ChannelMode
	OUT_WORD,  // LineWord
	OUT_SHORT, // unsigned short line value or FilterTime
};

struct OpInfo
{
	const char* pszName;
	OutKind nOut;
	const char* pszArgKinds; // per argument: 'i' int, 'u' unsigned 16-bit, 'w' LineWord
	// Names in the order of pszArgKinds, whose length gives the number of arguments. Describe
	// stops there, so the unused entries, which are null, are not printed.
	const char* apszArg[5];
};

const OpInfo g_aOp[] = {
	{ "QX_QVR_Light_Slave_Init", OUT_NONE, "", {} },
	{ "QX_QVR_Light_Set_Intensity", OUT_NONE, "ii", { "channel", "intensity" } },
	{ "QX_QVR_Light_Get_Intensity", OUT_INT, "i", { "channel" } },
	{ "QX_QVR_Light_SetChStsOnOff", OUT_NONE, "ii", { "channel", "state" } },
	{ "QX_QVR_Light_SetCHMode", OUT_NONE, "ii", { "channel", "mode" } },
	{ "QX_QVR_Light_GetCHMode", OUT_INT, "i", { "channel" } },
	{ "QX_QVR_Light_Set_TriggerDelay", OUT_NONE, "ii", { "channel", "delay" } },
	{ "QX_QVR_Light_Get_TriggerDelay", OUT_INT, "i", { "channel" } },
	{ "QX_QVR_Light_Set_StrobeDuration", OUT_NONE, "ii", { "channel", "duration" } },
	{ "QX_QVR_Light_Get_StrobeDuration", OUT_INT, "i", { "channel" } },
	{ "QX_QVR_Light_Set_AllIntensity", OUT_NONE, "iiii", { "intensity0", "intensity1", "intensity2", "intensity3" } },
	{ "QX_QVR_Light_Set_AllChStsOnOff", OUT_NONE, "i", { "state" } },
	{ "QX_QVR_Light_Get_AllChStsOnOff", OUT_INT, "", {} },
	{ "QX_QVR_Light_Set_Intensity_ChanelSts", OUT_NONE, "iiiii", { "state", "intensity0", "intensity1", "intensity2", "intensity3" } },
	{ "QX_QVR_DI_ReadPort", OUT_SHORT, "i", { "line" } },
	{ "QX_QVR_DI_ReadLine_dW", OUT_WORD, "", {} },
	{ "QX_QVR_DI_SetFilter", OUT_NONE, "u", { "filter" } },
	{ "QX_QVR_DI_GetFilter", OUT_SHORT, "", {} },
	{ "QX_QVR_DO_WritePort", OUT_NONE, "iu", { "line", "value" } },
	{ "QX_QVR_DO_ReadBackPort", OUT_SHORT, "i", { "line" } },
	{ "QX_QVR_DO_WriteLine_dW", OUT_NONE, "w", { "lines" } },
	{ "QX_QVR_DO_ReadBackLine_dW", OUT_WORD, "", {} },
};
// This catches a missing or extra entry but not two swapped ones. Swapped entries would give wrong
// names in reports, and the wrong output variable would be checked.
static_assert(sizeof(g_aOp) / sizeof(g_aOp[0]) == OP_COUNT, "one entry per operation");

// One call as the sequence makes it; unsigned arguments are kept as their bits.
struct Call
{
	Op nOp;
	BoardType nBoardType;
	// Filled from the front in the order of the exported function's arguments after the handle.
	// Entries the operation does not use stay 0.
	int anArg[5];
};

ResultCode CallModel(CCardModel& card, const Call& call, ModelOut& out)
{
	// The board type is not handed to the model: the same result, transfers and registers are
	// expected for every board type.
	const int* a = call.anArg;
	switch (call.nOp)
	{
	case OP_SLAVE_INIT: return card.SlaveInit();
	case OP_SET_INTENSITY: return card.SetIntensity(a[0], a[1]);
	case OP_GET_INTENSITY: return card.GetIntensity(a[0], out);
	case OP_SET_CH_STS: return card.SetChSts(a[0], a[1]);
	case OP_SET_CH_MODE: return card.SetChMode(a[0], a[1]);
	case OP_GET_CH_MODE: return card.GetChMode(a[0], out);
	case OP_SET_DELAY: return card.SetTime(a[0], a[1], REG_DELAY_LOW_0);
	case OP_GET_DELAY: return card.GetTime(a[0], REG_DELAY_LOW_0, out);
	case OP_SET_DURATION: return card.SetTime(a[0], a[1], REG_DURATION_LOW_0);
	case OP_GET_DURATION: return card.GetTime(a[0], REG_DURATION_LOW_0, out);
	case OP_SET_ALL_INTENSITY: return card.SetAllIntensity(a);
	case OP_SET_ALL_CH_STS: return card.SetAllChSts(a[0]);
	case OP_GET_ALL_CH_STS: return card.GetAllChSts(out);
	// The state comes first in the arguments, so the four intensities start at the second entry.
	case OP_SET_INTENSITY_CH_STS: return card.SetIntensityChSts(a[0], a + 1);
	case OP_DI_READ_PORT: return card.ReadLine(a[0], REG_DI_LO, out);
	case OP_DI_READ_LINE_DW: return card.ReadWord(REG_DI_LO, out);
	case OP_DI_SET_FILTER: return card.SetFilter(USHORT(a[0]));
	case OP_DI_GET_FILTER: return card.GetFilter(out);
	case OP_DO_WRITE_PORT: return card.WriteOutput(a[0], USHORT(a[1]));
	case OP_DO_READ_BACK_PORT: return card.ReadLine(a[0], REG_DO_LO, out);
	case OP_DO_WRITE_LINE_DW: return card.WriteOutputWord(LineWord(a[0]));
	case OP_DO_READ_BACK_LINE_DW: return card.ReadWord(REG_DO_LO, out);
	default: break;
	}
	// Marks the test as failed but does not leave it. The -1 is only there to return something,
	// and CallLibrary ends the same way.
	ADD_FAILURE() << "no model for operation " << call.nOp;
	return ResultCode(-1);
}

ResultCode CallLibrary(DeviceHandle hDevice, const Call& call, int* pnOut, LineWord* pnWord, USHORT* pnShort)
{
	// Each getter is given the one pointer that fits its output type. The OutKind in g_aOp must
	// name the same one, because the test expects the other two variables to be untouched.
	const BoardType t = call.nBoardType;
	const int* a = call.anArg;
	switch (call.nOp)
	{
	case OP_SLAVE_INIT: return QX_QVR_Light_Slave_Init(t, hDevice);
	case OP_SET_INTENSITY: return QX_QVR_Light_Set_Intensity(t, hDevice, a[0], a[1]);
	case OP_GET_INTENSITY: return QX_QVR_Light_Get_Intensity(t, hDevice, a[0], pnOut);
	case OP_SET_CH_STS: return QX_QVR_Light_SetChStsOnOff(t, hDevice, a[0], a[1]);
	case OP_SET_CH_MODE: return QX_QVR_Light_SetCHMode(t, hDevice, a[0], a[1]);
	case OP_GET_CH_MODE: return QX_QVR_Light_GetCHMode(t, hDevice, a[0], pnOut);
	case OP_SET_DELAY: return QX_QVR_Light_Set_TriggerDelay(t, hDevice, a[0], a[1]);
	case OP_GET_DELAY: return QX_QVR_Light_Get_TriggerDelay(t, hDevice, a[0], pnOut);
	case OP_SET_DURATION: return QX_QVR_Light_Set_StrobeDuration(t, hDevice, a[0], a[1]);
	case OP_GET_DURATION: return QX_QVR_Light_Get_StrobeDuration(t, hDevice, a[0], pnOut);
	case OP_SET_ALL_INTENSITY: return QX_QVR_Light_Set_AllIntensity(t, hDevice, a[0], a[1], a[2], a[3]);
	case OP_SET_ALL_CH_STS: return QX_QVR_Light_Set_AllChStsOnOff(t, hDevice, a[0]);
	case OP_GET_ALL_CH_STS: return QX_QVR_Light_Get_AllChStsOnOff(t, hDevice, pnOut);
	case OP_SET_INTENSITY_CH_STS: return QX_QVR_Light_Set_Intensity_ChanelSts(t, hDevice, a[0], a[1], a[2], a[3], a[4]);
	case OP_DI_READ_PORT: return QX_QVR_DI_ReadPort(t, hDevice, a[0], pnShort);
	case OP_DI_READ_LINE_DW: return QX_QVR_DI_ReadLine_dW(t, hDevice, pnWord);
	case OP_DI_SET_FILTER: return QX_QVR_DI_SetFilter(t, hDevice, FilterTime(a[0]));
	case OP_DI_GET_FILTER: return QX_QVR_DI_GetFilter(t, hDevice, pnShort);
	case OP_DO_WRITE_PORT: return QX_QVR_DO_WritePort(t, hDevice, a[0], USHORT(a[1]));
	case OP_DO_READ_BACK_PORT: return QX_QVR_DO_ReadBackPort(t, hDevice, a[0], pnShort);
	case OP_DO_WRITE_LINE_DW: return QX_QVR_DO_WriteLine_dW(t, hDevice, LineWord(a[0]));
	case OP_DO_READ_BACK_LINE_DW: return QX_QVR_DO_ReadBackLine_dW(t, hDevice, pnWord);
	default: break;
	}
	ADD_FAILURE() << "no export for operation " << call.nOp;
	return ResultCode(-1);
}

/////////////////////////////////////////////////////////////////////////////
// The random sequence

// A fixed generator: the same seed gives the same sequence on every build.
class CRandom
{
public:
	explicit CRandom(uint32_t nSeed) : m_engine(nSeed) {}

	uint32_t Bits() { return uint32_t(m_engine()); }

	// nLow to nHigh, both included.
	int Between(int nLow, int nHigh)
	{
		// Worked out in 64 bits because the full int range spans 2^32 values, which neither int
		// nor a 32-bit unsigned can hold. nLow must not exceed nHigh. Between(-5, 3) has a span of
		// 9, so the bits 20 give 20 % 9 = 2 and the result -3.
		const uint64_t nSpan = uint64_t(int64_t(nHigh) - int64_t(nLow)) + 1;
		// The standard fixes the output of std::mt19937 but not that of its distributions, so the
		// range is cut here by a plain modulo. One draw is used per call, even when only one value
		// is possible.
		return int(int64_t(nLow) + int64_t(uint64_t(Bits()) % nSpan));
	}

	bool Chance(int nPercent) { return Between(0, 99) < nPercent; }

	// Every entry is equally likely, so a value listed several times is drawn more often, as 0 is
	// in RandomLineValue.
	template <size_t N>
	int Pick(const int (&anValue)[N]) { return anValue[Between(0, int(N) - 1)]; }

private:
	std::mt19937 m_engine;
};

int RandomChannel(CRandom& rnd)
{
	static const int s_an[] = { -1, 4, 5, -4, 16, 1000, INT_MIN, INT_MAX };
	return rnd.Chance(85) ? rnd.Between(0, 3) : rnd.Pick(s_an);
}

int RandomIntensity(CRandom& rnd)
{
	// The values from 256 up are accepted and lose their high bits. The negative ones must be
	// refused, even -256, whose low byte is 0.
	static const int s_an[] = { 0, 255, 256, 257, 300, 511, 65535, INT_MAX, -1, -2, -255, -256, INT_MIN };
	if (rnd.Chance(75))
		return rnd.Between(0, 255);
	return rnd.Chance(80) ? rnd.Pick(s_an) : int(rnd.Bits());
}

int RandomTime(CRandom& rnd)
{
	// 20476 to 20479 would still divide to 4095 steps, and -1 and -4 to 0 steps. They are refused
	// only because the time itself is tested, not the step count.
	static const int s_an[] = { 0, 1, 4, 5, 9, 10, 12, 1284, 20470, 20474, 20475, 20476, 20479, 20480,
	                            65535 * 5, INT_MAX, -1, -4, -5, -20475, INT_MIN };
	if (rnd.Chance(60))
		return rnd.Between(0, MAX_TIME);
	return rnd.Chance(85) ? rnd.Pick(s_an) : int(rnd.Bits());
}

int RandomMode(CRandom& rnd)
{
	static const int s_an[] = { -2, 6, 255, INT_MIN, INT_MAX };
	// -1 and 5 lie just outside the valid modes 0 to 4, so refusals after the mode read come up
	// regularly.
	return rnd.Chance(95) ? rnd.Between(-1, 5) : rnd.Pick(s_an);
}

int RandomState(CRandom& rnd)
{
	static const int s_an[] = { 255, 256, INT_MIN, INT_MAX };
	if (rnd.Chance(60))
		return rnd.Between(CH_STS_OFF, CH_STS_STROBE);
	return rnd.Chance(90) ? rnd.Between(-5, 3) : rnd.Pick(s_an);
}

int RandomLine(CRandom& rnd)
{
	// Lines whose low five bits are 0 to 7 act as that line; INT_MIN as line 0.
	static const int s_an[] = { -64, -57, -56, -33, -32, -25, -24, 31, 32, 255,
	                            INT_MIN, INT_MIN + 7, INT_MIN + 8, INT_MAX };
	// -40 to 20 takes in both kinds of negative line (-32 to -25 name a bit, the rest do not), all
	// 16 real lines and a few above them.
	return rnd.Chance(85) ? rnd.Between(-40, 20) : rnd.Pick(s_an);
}

int RandomLineValue(CRandom& rnd)
{
	// 0x100 and 0x8000 have a low byte of 0 and must still switch the line on.
	static const int s_an[] = { 0, 0, 0, 1, 1, 2, 0x100, 0x8000, 0xFFFF };
	return rnd.Chance(80) ? rnd.Pick(s_an) : int(rnd.Bits() & 0xFFFF);
}

int RandomFilter(CRandom& rnd)
{
	// 128 and 0x7F80 have no bit among the low seven: only the range test refuses them.
	static const int s_an[] = { 0, 127, 128, 129, 200, 255, 256, 0x7F80, 0x8000, 0xFFFF };
	if (rnd.Chance(60))
		return rnd.Between(0, 127);
	return rnd.Chance(70) ? rnd.Pick(s_an) : int(rnd.Bits() & 0xFFFF);
}

int RandomWord(CRandom& rnd)
{
	// 0x10000 and 0x00FF0000 have bits only above the low 16, so both must clear every output.
	static const int s_an[] = { 0, -1, 0x10000, 0x1A5, 0xFFFF, int(0x8000FF00u), 0x00FF0000 };
	if (rnd.Chance(50))
		return int(rnd.Bits());
	return rnd.Chance(50) ? rnd.Pick(s_an) : int(rnd.Bits() & 0xFFFF);
}

BoardType RandomBoardType(CRandom& rnd)
{
	static const int s_an[] = { 0, 255, 256, -1, INT_MIN, INT_MAX };
	return rnd.Chance(70) ? 1 : rnd.Pick(s_an);
}

Call RandomCall(CRandom& rnd)
{
	Call call = {};
	// Initialising is kept rare because it overwrites the settings of all four channels, wiping
	// out the varied state that earlier calls built up.
	call.nOp = rnd.Chance(2) ? OP_SLAVE_INIT : Op(rnd.Between(OP_SLAVE_INIT + 1, OP_COUNT - 1));
	call.nBoardType = RandomBoardType(rnd);
	int* a = call.anArg;
	switch (call.nOp)
	{
	case OP_SET_INTENSITY:
		a[0] = RandomChannel(rnd);
		a[1] = RandomIntensity(rnd);
		break;
	case OP_SET_CH_STS:
		a[0] = RandomChannel(rnd);
		a[1] = RandomState(rnd);
		break;
	case OP_SET_CH_MODE:
		a[0] = RandomChannel(rnd);
		a[1] = RandomMode(rnd);
		break;
	case OP_SET_DELAY:
	case OP_SET_DURATION:
		a[0] = RandomChannel(rnd);
		a[1] = RandomTime(rnd);
		break;
	case OP_GET_INTENSITY:
	case OP_GET_CH_MODE:
	case OP_GET_DELAY:
	case OP_GET_DURATION:
		a[0] = RandomChannel(rnd);
		break;
	case OP_SET_ALL_INTENSITY:
		// One negative value refuses the whole call. RandomIntensity gives one about 10 times in
		// 100, so using it for all four would refuse about a third of the calls; used for one
		// value in ten, it refuses about 4 in 100.
		for (int i = 0; i < 4; i++)
			a[i] = rnd.Chance(90) ? rnd.Between(0, 255) : RandomIntensity(rnd);
		break;
	case OP_SET_ALL_CH_STS:
		a[0] = RandomState(rnd);
		break;
	case OP_SET_INTENSITY_CH_STS:
		a[0] = RandomState(rnd);
		for (int i = 1; i <= 4; i++)
			a[i] = rnd.Chance(90) ? rnd.Between(0, 255) : RandomIntensity(rnd);
		break;
	case OP_DI_READ_PORT:
	case OP_DO_READ_BACK_PORT:
		a[0] = RandomLine(rnd);
		break;
	case OP_DO_WRITE_PORT:
		a[0] = RandomLine(rnd);
		a[1] = RandomLineValue(rnd);
		break;
	case OP_DI_SET_FILTER:
		a[0] = RandomFilter(rnd);
		break;
	case OP_DO_WRITE_LINE_DW:
		a[0] = RandomWord(rnd);
		break;
	default: // no arguments
		break;
	}
	return call;
}

// The registers that the operations work and that the card's side may change.
ULONG RandomWorkedRegister(CRandom& rnd)
{
	// The input registers are not in the list, since the test changes those through
	// CH367Sim_SetInputs.
	static const int s_an[] = { int(REG_STROBE_SWITCH), int(REG_CH_MODE), int(REG_CH_ONOFF), int(REG_DI_FILTER),
	                            int(REG_DO_LO), int(REG_DO_HI) };
	if (rnd.Chance(50))
		return ULONG(rnd.Pick(s_an));
	return ULONG(rnd.Between(4, 9) + 16 * rnd.Between(0, 3)); // a channel's intensity, delay or duration
}

/////////////////////////////////////////////////////////////////////////////
// Reporting

std::string Hex(ULONG n)
{
	std::ostringstream os;
	os << "0x" << std::hex << n;
	return os.str();
}

std::string ResultName(ResultCode nResult)
{
	switch (nResult)
	{
	case RC_OK: return "0 (RC_OK)";
	case RC_IO_FAILED: return "1 (RC_IO_FAILED)";
	case RC_BAD_ARGUMENT: return "2 (RC_BAD_ARGUMENT)";
	default: return std::to_string(nResult);
	}
}

std::string Describe(const Call& call, DeviceHandle hDevice, const std::string& sWhose)
{
	const OpInfo& info = g_aOp[call.nOp];
	std::ostringstream os;
	os << info.pszName << "(board type " << call.nBoardType << ", handle " << hDevice << " (" << sWhose << ")";
	// The kind letters decide how an argument is printed: 16-bit values as the library receives
	// them, line words in hexadecimal, the rest as signed numbers.
	for (int i = 0; info.pszArgKinds[i] != '\0'; i++)
	{
		os << ", " << info.apszArg[i] << " ";
		switch (info.pszArgKinds[i])
		{
		case 'u': os << USHORT(call.anArg[i]); break;
		case 'w': os << Hex(ULONG(call.anArg[i])); break;
		default: os << call.anArg[i]; break;
		}
	}
	if (info.nOut != OUT_NONE)
		os << ", &out";
	os << ")";
	return os.str();
}

std::string Transfers(const std::vector<Transfer>& transfers)
{
	return transfers.empty() ? std::string("none") : testing::PrintToString(transfers);
}

// The caller's variable with a word on either side: a store of the wrong width
// or to the wrong place shows in the neighbours.
template <typename T>
struct Guarded
{
	T before;
	T value;
	T after;
};

// A sentinel that no operation stores: every stored value fits in 16 bits (in
// 8 bits for the 16-bit variables).
template <typename T>
T Sentinel(CRandom& rnd)
{
	// Gives 0xA000 to 0xAFFF for 16-bit variables and at least 0xC0000000 for the wider ones, out
	// of reach of any stored value. The random low bits make it unlikely that a value left by an
	// earlier step passes for the current sentinel.
	return sizeof(T) == 2 ? T(0xA000 | (rnd.Bits() & 0x0FFF)) : T(0xC0000000u | (rnd.Bits() & 0x3FFFFFFF));
}

template <typename T>
Guarded<T> MakeGuarded(CRandom& rnd)
{
	// A braced list is evaluated from left to right, so the three draws have a fixed order.
	return { Sentinel<T>(rnd), Sentinel<T>(rnd), Sentinel<T>(rnd) };
}

// Compares one variable: the value expected (the sentinel when nothing is stored).
template <typename T>
void CheckGuarded(const char* pszWhat, const Guarded<T>& preset, const Guarded<T>& actual, bool bUsed,
                  const ModelOut& out, std::ostringstream& os)
{
	// Called for all three variables after every call. For the two that do not belong to the
	// operation, and after a call that stores nothing, the sentinel itself is the expected value.
	const T expected = bUsed && out.bStored ? T(out.nValue) : preset.value;
	if (actual.value != expected)
		os << "  " << pszWhat << ": expected "
		   << (bUsed && out.bStored ? std::to_string(ULONG(expected)) : "untouched " + Hex(ULONG(expected)))
		   << ", actual " << ULONG(actual.value) << " (" << Hex(ULONG(actual.value)) << ")\n";
	if (actual.before != preset.before || actual.after != preset.after)
		os << "  the words beside the " << pszWhat << " changed: " << Hex(ULONG(preset.before)) << "/"
		   << Hex(ULONG(preset.after)) << " became " << Hex(ULONG(actual.before)) << "/" << Hex(ULONG(actual.after)) << "\n";
}

/////////////////////////////////////////////////////////////////////////////
// The test

struct SequenceParam
{
	uint32_t nSeed;
	int nCards; // 1 or 2 cards open, each call naming one of them
	int nSteps;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter in its
// messages.
void PrintTo(const SequenceParam& param, std::ostream* os)
{
	*os << "seed " << param.nSeed << ", " << param.nCards << " card(s), " << param.nSteps << " steps";
}

class ModelSequenceTest : public CardTest, public testing::WithParamInterface<SequenceParam>
{
};

struct ModelledCard
{
	// The simulator is addressed by slot and the library by handle, so both are kept.
	ULONG nSlot;
	DeviceHandle hDevice;
	CCardModel model;
};

TEST_P(ModelSequenceTest, EveryCallMatchesTheModelOfTheCard)
{
	const SequenceParam& param = GetParam();
	CRandom rnd(param.nSeed);
	// Declared before the cards, whose models hold a pointer to it, so it is destroyed after them.
	ModelBus bus;

	// The cards, with random register contents that the model starts from.
	static const ULONG s_anSlot[] = { 3, 0 };
	std::vector<ModelledCard> cards;
	for (int i = 0; i < param.nCards; i++)
	{
		// With two cards, slot 3 is opened before slot 0, so the order of opening differs from the
		// order of the slots. The array allows no more than two cards.
		const ULONG nSlot = s_anSlot[i];
		const DeviceHandle hDevice = OpenCard(nSlot);
		ASSERT_NE(0, hDevice);
		cards.push_back({ nSlot, hDevice, CCardModel(&bus) });
	}
	for (ModelledCard& card : cards)
		for (ULONG nReg = 0; nReg < CH367SIM_WINDOW; nReg++)
		{
			card.model.m_abyReg[nReg] = UCHAR(rnd.Bits());
			// Both sides must start from the same 256 bytes, inputs included; any difference would
			// be reported after the first step.
			ASSERT_TRUE(CH367Sim_SetRegister(card.nSlot, nReg, card.model.m_abyReg[nReg]));
		}

	static const DeviceHandle s_ahRefused[] = { 0, -1, 999, 5000, LLONG_MIN };
	std::deque<std::string> history; // the last calls, for the report
	for (int nStep = 1; nStep <= param.nSteps; nStep++)
	{
		ModelledCard& card = cards[size_t(rnd.Between(0, param.nCards - 1))];

		// The card's side: new inputs, or another register changed under the library.
		if (rnd.Chance(10))
		{
			const USHORT nInputs = USHORT(rnd.Bits());
			CH367Sim_SetInputs(card.nSlot, nInputs);
			card.model.m_abyReg[REG_DI_LO] = UCHAR(nInputs);
			card.model.m_abyReg[REG_DI_HI] = UCHAR(nInputs >> 8);
			history.push_back("inputs of slot " + std::to_string(card.nSlot) + " set to " + Hex(nInputs));
		}
		if (rnd.Chance(3))
		{
			const ULONG nReg = RandomWorkedRegister(rnd);
			const UCHAR byValue = UCHAR(rnd.Bits());
			CH367Sim_SetRegister(card.nSlot, nReg, byValue);
			card.model.m_abyReg[nReg] = byValue;
			history.push_back("register " + std::to_string(nReg) + " of slot " + std::to_string(card.nSlot)
			                  + " set to " + Hex(byValue));
		}

		const Call call = RandomCall(rnd);

		// A transfer failure, armed now; one that this call does not reach strikes later.
		if (rnd.Chance(20))
		{
			// Initialising makes at most 29 transfers and every other operation at most 5, so the
			// highest count always outlasts the call and leaves the fault pending for a later one.
			bus.nFailIn = ULONG(rnd.Between(1, call.nOp == OP_SLAVE_INIT ? 30 : 6));
			// Model and simulator are armed with the same number, and below they are cleared
			// together. If they differed, the fault would strike at different transfers on the two
			// sides.
			CH367Sim_FailTransfer(bus.nFailIn);
			history.push_back("transfer " + std::to_string(bus.nFailIn) + " from now will fail");
		}
		else if (bus.nFailIn != 0 && rnd.Chance(10))
		{
			bus.nFailIn = 0;
			CH367Sim_FailTransfer(0);
			history.push_back("pending transfer failure cleared");
		}
		// The model counts the bus down during the call, so the starting value is kept for the
		// report.
		const ULONG nFailInBefore = bus.nFailIn;

		// Now and then a handle that the library must refuse.
		const bool bRefused = rnd.Chance(2);
		// The index range must match the five entries of s_ahRefused.
		const DeviceHandle hDevice = bRefused ? s_ahRefused[rnd.Between(0, 4)] : card.hDevice;

		// The model.
		bus.transfers.clear();
		ModelOut out;
		// A refused handle is expected to give RC_OK with no transfer and nothing stored. The
		// model is not run at all, so a pending fault does not move on either.
		const ResultCode nExpected = bRefused ? ResultCode(RC_OK) : CallModel(card.model, call, out);

		// The library.
		const Guarded<int> presetInt = MakeGuarded<int>(rnd);
		const Guarded<LineWord> presetWord = MakeGuarded<LineWord>(rnd);
		const Guarded<USHORT> presetShort = MakeGuarded<USHORT>(rnd);
		Guarded<int> outInt = presetInt;
		Guarded<LineWord> outWord = presetWord;
		Guarded<USHORT> outShort = presetShort;
		// Cleared right before the call, so that the log compared below holds nothing from setting
		// registers or from earlier steps.
		CH367Sim_ClearLog();
		const ResultCode nActual = CallLibrary(hDevice, call, &outInt.value, &outWord.value, &outShort.value);

		// Compare.
		std::ostringstream mismatch;
		if (nActual != nExpected)
			mismatch << "  result: expected " << ResultName(nExpected) << ", actual " << ResultName(nActual) << "\n";
		const OutKind nOut = g_aOp[call.nOp].nOut;
		CheckGuarded("out (int)", presetInt, outInt, nOut == OUT_INT, out, mismatch);
		CheckGuarded("out (LineWord)", presetWord, outWord, nOut == OUT_WORD, out, mismatch);
		CheckGuarded("out (16-bit)", presetShort, outShort, nOut == OUT_SHORT, out, mismatch);

		const std::vector<Transfer> transfers = LoggedTransfers(card.nSlot);
		if (!(transfers == bus.transfers))
			mismatch << "  transfers: expected " << Transfers(bus.transfers) << "\n"
			         << "             actual   " << Transfers(transfers) << "\n";
		// The list above covers only the chosen card's slot. Comparing its size with the whole log
		// also exposes a transfer to the other card or any further bridge call.
		if (CH367Sim_LogCount() != transfers.size())
			mismatch << "  bridge calls beside the card's transfers: " << testing::PrintToString(LoggedCalls()) << "\n";

		// All cards are checked, not just the one called, so a write that lands on the wrong card
		// is found in the step that made it.
		for (const ModelledCard& each : cards)
			for (ULONG nReg = 0; nReg < CH367SIM_WINDOW; nReg++)
			{
				const UCHAR byActual = SimRegister(each.nSlot, nReg);
				if (byActual != each.model.m_abyReg[nReg])
					mismatch << "  register " << nReg << " of slot " << each.nSlot << ": expected "
					         << Hex(each.model.m_abyReg[nReg]) << ", actual " << Hex(byActual) << "\n";
			}

		const std::string sCall = Describe(call, hDevice, bRefused ? "refused" : "slot " + std::to_string(card.nSlot));
		if (!mismatch.str().empty())
		{
			std::ostringstream report;
			report << "seed " << param.nSeed << ", step " << nStep << ": " << sCall << "\n";
			if (nFailInBefore != 0)
				report << "  (armed fault: transfer " << nFailInBefore << ", counted from the start of this call, fails)\n";
			report << mismatch.str() << "  before it, newest last:\n";
			for (const std::string& s : history)
				report << "    " << s << "\n";
			// FAIL leaves the test at the first mismatch. From there on the model and the card
			// could hold different registers, and later differences would only repeat this one.
			FAIL() << report.str();
		}

		// Added after the check, so a report lists what came before the failing call, including
		// inputs, registers and faults set in the same step.
		history.push_back("step " + std::to_string(nStep) + ": " + sCall + " -> " + ResultName(nActual));
		// Calls and card-side events count alike towards the ten entries kept.
		while (history.size() > 10)
			history.pop_front();
	}
}

INSTANTIATE_TEST_SUITE_P(Seeds, ModelSequenceTest,
	testing::Values(
		SequenceParam{ 1, 1, 4000 },
		SequenceParam{ 20240611, 1, 4000 },
		SequenceParam{ 0xC0FFEE, 1, 4000 },
		SequenceParam{ 7, 2, 3000 },
		SequenceParam{ 31337, 2, 3000 }),
	[](const testing::TestParamInfo<SequenceParam>& info) {
		// GoogleTest needs these names to be unique and made of letters, digits and underscores.
		// The decimal seed and the card count give, for example, Seed7TwoCards; listing the same
		// seed twice with the same number of cards would clash.
		return "Seed" + std::to_string(info.param.nSeed) + (info.param.nCards == 1 ? "OneCard" : "TwoCards");
	});

} // namespace
