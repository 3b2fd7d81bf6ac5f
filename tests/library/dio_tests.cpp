// The digital inputs, outputs and input filter through their exports: line and
// word addressing of the four line registers, the filter's range, and what a
// failed transfer leaves behind.
#include "CardFixture.h"

#include <climits>
#include <functional>
#include <map>
#include <string>
#include <utility>

namespace {

const ULONG SLOT = 6;
const BoardType BOARD = 1;
// A line read stores 0 or 1 and a filter read at most 255, so 0x7777 cannot come from either.
const unsigned short UNTOUCHED_LINE = 0x7777;
// A word read leaves bits 16 to 31 at 0, so a value with high bits set can only be the preset one.
const LineWord UNTOUCHED_WORD = 0xDEADBEEF;

const ULONG REG_DI_FILTER = 65;
const ULONG REG_DI_LO = 66;
const ULONG REG_DI_HI = 67;
const ULONG REG_DO_LO = 68;
const ULONG REG_DO_HI = 69;

// The input and output exports share these signatures, so one table of cases can run against both
// groups.
typedef ResultCode (QX_QVR_CALL* PFN_READLINE)(BoardType, DeviceHandle, int, unsigned short*);
typedef ResultCode (QX_QVR_CALL* PFN_READWORD)(BoardType, DeviceHandle, LineWord*);

// The inputs and the outputs, read one line or one word at a time.
struct LineGroup
{
	const char* pszName;
	PFN_READLINE pfnReadLine;
	PFN_READWORD pfnReadWord;
	ULONG nLowRegister; // the high register follows it
};

const LineGroup s_aGroups[] = {
	{ "inputs", QX_QVR_DI_ReadPort, QX_QVR_DI_ReadLine_dW, REG_DI_LO },
	{ "outputs", QX_QVR_DO_ReadBackPort, QX_QVR_DO_ReadBackLine_dW, REG_DO_LO },
};

class DioTest : public OneCardTest<SLOT>
{
protected:
	// Sets the 16 lines of a group: bit n is line n.
	static void PresetLines(ULONG nLowRegister, USHORT wLines)
	{
		// Splits the word over two neighbouring registers: 0x1234 for the outputs puts 0x34 in 68
		// and 0x12 in 69. Preset also clears the log, so a test must call this before the
		// operation it checks.
		Preset({ { nLowRegister, UCHAR(wLines) }, { nLowRegister + 1, UCHAR(wLines >> 8) } });
	}
};

} // namespace

// A line above 15 is no error: the call returns RC_OK, stores 0 and makes no transfer. The log is
// compared as well as the value, because the value alone would not show which register was read.
TEST_F(DioTest, OneLineIsReadFromTheBitOfItsRegister)
{
	const int NONE = -1;
	struct Case
	{
		int nLine;
		USHORT wLines;
		int nRegister; // 0 the low register, 1 the high one, NONE no transfer
		unsigned short nValue;
	} const cases[] = {
		{ 0, 0x0001, 0, 1 },
		{ 0, 0xFFFE, 0, 0 },
		{ 3, 0x0008, 0, 1 },
		{ 7, 0x0080, 0, 1 },
		{ 7, 0xFF7F, 0, 0 },
		{ 8, 0x0100, 1, 1 },
		{ 8, 0xFEFF, 1, 0 },
		{ 12, 0x1000, 1, 1 }, // high register 0x10
		{ 12, 0xEFFF, 1, 0 }, // high register 0xEF
		{ 15, 0x8000, 1, 1 },
		{ 15, 0x7FFF, 1, 0 },
		{ 16, 0xFFFF, NONE, 0 },
		{ 1000, 0xFFFF, NONE, 0 },
		{ INT_MAX, 0xFFFF, NONE, 0 },
		// A negative line reads the low register; its low five bits name the bit.
		{ -32, 0x0001, 0, 1 },
		{ -25, 0x0080, 0, 1 },
		{ -25, 0xFF7F, 0, 0 },
		{ -29, 0x0008, 0, 1 },
		{ -1, 0xFFFF, 0, 0 },  // bit 31: none of the byte
		{ -24, 0xFFFF, 0, 0 }, // bit 8: none of the byte
	};
	for (const LineGroup& g : s_aGroups)
	{
		for (const Case& c : cases)
		{
			SCOPED_TRACE(testing::Message() << g.pszName << ", line " << c.nLine << ", lines 0x" << std::hex << c.wLines);
			PresetLines(g.nLowRegister, c.wLines);
			unsigned short nValue = UNTOUCHED_LINE;
			EXPECT_EQ(unsigned(RC_OK), g.pfnReadLine(BOARD, m_hDevice, c.nLine, &nValue));
			EXPECT_EQ(c.nValue, nValue);
			std::vector<Transfer> expected;
			if (c.nRegister != NONE)
				expected.push_back(R(g.nLowRegister + c.nRegister, UCHAR(c.wLines >> (8 * c.nRegister))));
			EXPECT_EQ(expected, LoggedTransfers(SLOT));
		}
	}
}

// One output can only be changed by reading its register, altering one bit and writing the byte
// back. The value must come from the card and not from a remembered copy, since the test sets the
// registers behind the library's back.
TEST_F(DioTest, WritingOneOutputKeepsTheOtherSevenAsTheCardHoldsThem)
{
	struct Case
	{
		int nLine;
		unsigned short nValue;
		USHORT wBefore;
		std::vector<Transfer> transfers;
		USHORT wAfter;
	} const cases[] = {
		{ 0, 1, 0x0000, { R(68, 0x00), W(68, 0x01) }, 0x0001 },
		{ 7, 0x100, 0x005A, { R(68, 0x5A), W(68, 0xDA) }, 0x00DA }, // any value but 0 sets
		{ 3, 0, 0x00FF, { R(68, 0xFF), W(68, 0xF7) }, 0x00F7 },
		{ 8, 1, 0xF000, { R(69, 0xF0), W(69, 0xF1) }, 0xF100 },
		{ 12, 0xFFFF, 0x00FF, { R(69, 0x00), W(69, 0x10) }, 0x10FF },
		{ 15, 0, 0xFFFF, { R(69, 0xFF), W(69, 0x7F) }, 0x7FFF },
		{ 9, 1, 0x0200, { R(69, 0x02), W(69, 0x02) }, 0x0200 },
		{ 16, 1, 0x1234, {}, 0x1234 },
		{ INT_MAX, 0, 0x1234, {}, 0x1234 },
		{ -29, 1, 0x0000, { R(68, 0x00), W(68, 0x08) }, 0x0008 }, // acts as line 3
		{ -1, 1, 0xA5A5, { R(68, 0xA5), W(68, 0xA5) }, 0xA5A5 },   // names no bit
		{ -1, 0, 0xA5A5, { R(68, 0xA5), W(68, 0xA5) }, 0xA5A5 },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << "line " << c.nLine << " = " << c.nValue << ", outputs 0x" << std::hex << c.wBefore);
		PresetLines(REG_DO_LO, c.wBefore);
		EXPECT_EQ(unsigned(RC_OK), QX_QVR_DO_WritePort(BOARD, m_hDevice, c.nLine, c.nValue));
		EXPECT_EQ(c.transfers, LoggedTransfers(SLOT));
		// Both registers are compared, so a change to the one that the line does not belong to
		// also fails the test.
		EXPECT_EQ(UCHAR(c.wAfter), SimRegister(SLOT, REG_DO_LO));
		EXPECT_EQ(UCHAR(c.wAfter >> 8), SimRegister(SLOT, REG_DO_HI));
	}
}

TEST_F(DioTest, WordIsReadHighRegisterFirst)
{
	for (const LineGroup& g : s_aGroups)
	{
		for (const USHORT wLines : { 0xBEEF, 0x8001, 0x0000, 0xFFFF })
		{
			SCOPED_TRACE(testing::Message() << g.pszName << " 0x" << std::hex << wLines);
			PresetLines(g.nLowRegister, wLines);
			// The low half of this preset equals the first case, 0xBEEF, so there the check rests
			// on the high half being cleared.
			LineWord nLines = UNTOUCHED_WORD;
			EXPECT_EQ(unsigned(RC_OK), g.pfnReadWord(BOARD, m_hDevice, &nLines));
			EXPECT_EQ(LineWord(wLines), nLines) << "bits 16 to 31 are 0";
			EXPECT_EQ((std::vector<Transfer>{ R(g.nLowRegister + 1, UCHAR(wLines >> 8)), R(g.nLowRegister, UCHAR(wLines)) }),
			          LoggedTransfers(SLOT));
		}
	}
}

// The order is the reverse of the word read. No register is read first, because all eight bits of
// each are replaced: 0xABCD1234 writes 0x34 to register 68, then 0x12 to 69.
TEST_F(DioTest, WordIsWrittenLowRegisterFirstAndBitsAbove15AreIgnored)
{
	struct Case
	{
		LineWord nLines;
		UCHAR byLow;
		UCHAR byHigh;
	} const cases[] = {
		{ 0xFFFFFFFF, 0xFF, 0xFF },
		{ 0x000001A5, 0xA5, 0x01 },
		{ 0x00010000, 0x00, 0x00 },
		{ 0x00008001, 0x01, 0x80 },
		{ 0xABCD1234, 0x34, 0x12 },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << "word 0x" << std::hex << c.nLines);
		// No row writes the byte 0x5A, so a register that was skipped shows up as unchanged.
		PresetLines(REG_DO_LO, 0x5A5A);
		EXPECT_EQ(unsigned(RC_OK), QX_QVR_DO_WriteLine_dW(BOARD, m_hDevice, c.nLines));
		EXPECT_EQ((std::vector<Transfer>{ W(REG_DO_LO, c.byLow), W(REG_DO_HI, c.byHigh) }), LoggedTransfers(SLOT));
		EXPECT_EQ(c.byLow, SimRegister(SLOT, REG_DO_LO));
		EXPECT_EQ(c.byHigh, SimRegister(SLOT, REG_DO_HI));
	}
}

// The range must be checked on the full 16-bit value before anything is sent: cut to a byte, 256
// would become 0 and pass. A rejected value makes no transfer and leaves the register alone.
TEST_F(DioTest, FilterAcceptsUpTo127AndReadsBackTheWholeByte)
{
	struct SetCase
	{
		FilterTime nFilter;
		ResultCode nResult;
	} const setCases[] = {
		{ 0, RC_OK },
		{ 1, RC_OK },
		{ 127, RC_OK },
		{ 128, RC_BAD_ARGUMENT },
		{ 200, RC_BAD_ARGUMENT },
		{ 255, RC_BAD_ARGUMENT },
		{ 256, RC_BAD_ARGUMENT }, // its low byte would be 0
		{ 0x8000, RC_BAD_ARGUMENT },
		{ 65535, RC_BAD_ARGUMENT },
	};
	for (const SetCase& c : setCases)
	{
		SCOPED_TRACE(testing::Message() << "filter " << c.nFilter << " set");
		Preset({ { REG_DI_FILTER, 0x33 } });
		EXPECT_EQ(unsigned(c.nResult), QX_QVR_DI_SetFilter(BOARD, m_hDevice, c.nFilter));
		if (c.nResult == RC_OK)
		{
			EXPECT_EQ(std::vector<Transfer>{ W(REG_DI_FILTER, UCHAR(c.nFilter)) }, LoggedTransfers(SLOT));
			EXPECT_EQ(UCHAR(c.nFilter), SimRegister(SLOT, REG_DI_FILTER));
		}
		else
		{
			EXPECT_TRUE(LoggedTransfers(SLOT).empty());
			EXPECT_EQ(0x33, SimRegister(SLOT, REG_DI_FILTER));
		}
	}
	// SetFilter refuses values above 127, so they are placed in the register through the
	// simulator. GetFilter must return them unmasked: 200 comes back as 200, not as 72.
	for (const UCHAR byFilter : { 0, 127, 128, 200, 255 })
	{
		SCOPED_TRACE(testing::Message() << "filter register " << int(byFilter) << " read");
		Preset({ { REG_DI_FILTER, byFilter } });
		FilterTime nFilter = UNTOUCHED_LINE;
		EXPECT_EQ(unsigned(RC_OK), QX_QVR_DI_GetFilter(BOARD, m_hDevice, &nFilter));
		EXPECT_EQ(FilterTime(byFilter), nFilter);
		EXPECT_EQ(std::vector<Transfer>{ R(REG_DI_FILTER, byFilter) }, LoggedTransfers(SLOT));
	}
}

// Runs each operation once with every transfer succeeding, then once for each of its transfers
// with that one failing. A failure must give RC_IO_FAILED, stop the operation there, store nothing
// for the caller and undo no earlier write.
TEST_F(DioTest, FailedTransferEndsTheOperationAndKeepsEarlierWrites)
{
	// Storage for the reads, each preset to a value that no read stores.
	struct Outs
	{
		unsigned short nLine = UNTOUCHED_LINE;
		LineWord nWord = UNTOUCHED_WORD;
	};
	// Tells which member of Outs a successful call fills; the other one must keep its preset
	// value.
	enum OutKind
	{
		NO_OUT,
		LINE_OUT,
		WORD_OUT,
	};
	struct Operation
	{
		const char* pszCall;
		Registers preset;
		// The lambdas fix the arguments of each export, so that calls with different parameters
		// fit one loop.
		std::function<ResultCode(DeviceHandle, Outs&)> call;
		std::vector<Transfer> transfers; // when every one succeeds
		OutKind out;
		unsigned nOut; // when every transfer succeeds
	};
	// The transfers must match the presets in the same row: DO_WritePort(9, 1) finds 0x81 in
	// register 69 and sets bit 1, hence the write of 0x83.
	const Operation operations[] = {
		{ "DI_ReadPort(12)", { { 67, 0x10 } },
		  [](DeviceHandle h, Outs& o) { return QX_QVR_DI_ReadPort(BOARD, h, 12, &o.nLine); },
		  { R(67, 0x10) }, LINE_OUT, 1 },
		{ "DI_ReadLine_dW", { { 66, 0xEF }, { 67, 0xBE } },
		  [](DeviceHandle h, Outs& o) { return QX_QVR_DI_ReadLine_dW(BOARD, h, &o.nWord); },
		  { R(67, 0xBE), R(66, 0xEF) }, WORD_OUT, 0xBEEF },
		{ "DI_SetFilter(100)", { { 65, 0x05 } },
		  [](DeviceHandle h, Outs&) { return QX_QVR_DI_SetFilter(BOARD, h, 100); },
		  { W(65, 100) }, NO_OUT, 0 },
		{ "DI_GetFilter", { { 65, 200 } },
		  [](DeviceHandle h, Outs& o) { return QX_QVR_DI_GetFilter(BOARD, h, &o.nLine); },
		  { R(65, 200) }, LINE_OUT, 200 },
		{ "DO_WritePort(9, 1)", { { 69, 0x81 } },
		  [](DeviceHandle h, Outs&) { return QX_QVR_DO_WritePort(BOARD, h, 9, 1); },
		  { R(69, 0x81), W(69, 0x83) }, NO_OUT, 0 },
		{ "DO_ReadBackPort(3)", { { 68, 0x08 } },
		  [](DeviceHandle h, Outs& o) { return QX_QVR_DO_ReadBackPort(BOARD, h, 3, &o.nLine); },
		  { R(68, 0x08) }, LINE_OUT, 1 },
		// A failed high write leaves outputs 0 to 7 written.
		{ "DO_WriteLine_dW(0x1A5)", { { 68, 0x00 }, { 69, 0x00 } },
		  [](DeviceHandle h, Outs&) { return QX_QVR_DO_WriteLine_dW(BOARD, h, 0x1A5); },
		  { W(68, 0xA5), W(69, 0x01) }, NO_OUT, 0 },
		{ "DO_ReadBackLine_dW", { { 68, 0x34 }, { 69, 0x12 } },
		  [](DeviceHandle h, Outs& o) { return QX_QVR_DO_ReadBackLine_dW(BOARD, h, &o.nWord); },
		  { R(69, 0x12), R(68, 0x34) }, WORD_OUT, 0x1234 },
	};
	for (const Operation& op : operations)
	{
		SCOPED_TRACE(op.pszCall);
		const std::map<ULONG, UCHAR> before = RegistersBefore(op.transfers, op.preset);
		// Built from the completed map, so registers that the row leaves out are set to 0 instead
		// of keeping what an earlier operation wrote.
		const Registers preset(before.begin(), before.end());

		Preset(preset);
		Outs outs;
		// The failing runs take their expectations from this list of transfers, so a mismatch here
		// ends the whole test rather than only this operation.
		ASSERT_EQ(unsigned(RC_OK), op.call(m_hDevice, outs));
		ASSERT_EQ(op.transfers, LoggedTransfers(SLOT));
		EXPECT_EQ(op.out == LINE_OUT ? op.nOut : UNTOUCHED_LINE, outs.nLine);
		EXPECT_EQ(op.out == WORD_OUT ? op.nOut : UNTOUCHED_WORD, outs.nWord);

		for (size_t k = 1; k <= op.transfers.size(); k++)
		{
			SCOPED_TRACE(testing::Message() << "transfer " << k << " fails");
			// The previous run may have written to the card, so each run starts again from the
			// same registers.
			Preset(preset);
			CH367Sim_FailTransfer(ULONG(k));
			Outs failedOuts;
			EXPECT_EQ(unsigned(RC_IO_FAILED), op.call(m_hDevice, failedOuts));
			// Switched off before the checks, so that the setting cannot reach the next operation.
			CH367Sim_FailTransfer(0);

			// For DO_WriteLine_dW(0x1A5) with k = 2, register 68 must hold 0xA5 and register 69
			// still 0x00; with k = 1 both stay 0x00.
			ExpectStoppedAt(SLOT, op.transfers, k, before);
			EXPECT_EQ(UNTOUCHED_LINE, failedOuts.nLine);
			EXPECT_EQ(UNTOUCHED_WORD, failedOuts.nWord);
		}
	}
}
