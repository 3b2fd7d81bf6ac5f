// The device class's members that the library does not export: its construction
// and destruction, and the helpers that nothing in the system calls.
#include "QXZTDIO.h"

#include <gtest/gtest.h>

#include <vector>

#include "SimLog.h"

// Pins the state that a constructor must set up: no event, index 0, not open, an empty record
// array and the live mark 0x55. CloseDevice must return true even when nothing was opened.
TEST(DeviceClassTest, NewObjectIsClosedAndMarkedLive)
{
	CQXZTDIO device;
	EXPECT_EQ(nullptr, device.m_hSendReadEvent);
	EXPECT_EQ(0x55, device.m_byLiveMark);
	EXPECT_EQ(0, device.m_nDevIndex);
	EXPECT_FALSE(device.m_bOpened);
	EXPECT_EQ(0, device.m_arySlaveIPParam.GetSize());
	EXPECT_TRUE(device.CloseDevice()) << "closing an object that is not open changes nothing";
}

// The card and the event outlive the object: whoever deletes an open device without calling
// CloseDevice first still has both to release.
TEST(DeviceClassTest, DestructorClosesNothing)
{
	CH367Sim_Reset();
	CH367Sim_AddCard(2, 0x31, 1);
	CQXZTDIO* pDevice = new CQXZTDIO;
	int nBoardType = 0;
	ASSERT_TRUE(pDevice->OpenDevice(2, &nBoardType));
	EXPECT_EQ(2, pDevice->m_nDevIndex);
	// Copied before the delete, since the member cannot be read afterwards and the test has to
	// check and close the handle itself.
	const HANDLE hEvent = pDevice->m_hSendReadEvent;
	ASSERT_NE(nullptr, hEvent);
	// Drops the calls that OpenDevice logged, so that an empty log after the delete shows that the
	// destructor made none.
	CH367Sim_ClearLog();
	delete pDevice;
	EXPECT_TRUE(CH367Sim_IsOpen(2));
	EXPECT_TRUE(LoggedCalls().empty());
	// With a timeout of 0 the wait returns at once. It gives WAIT_FAILED for a closed handle, so
	// the check holds whether or not the event is signaled.
	EXPECT_NE(DWORD(WAIT_FAILED), ::WaitForSingleObject(hEvent, 0)) << "the event handle stays open";
	::CloseHandle(hEvent);
}

TEST(DeviceClassTest, FailedOpenLeavesTheObjectAsConstructed)
{
	CH367Sim_Reset();
	CH367Sim_AddCard(3, 0x31, 1);
	// Register 3 holds the board type, and its failure alone must make OpenDevice fail. The
	// caller's 77 then has to survive, along with the object's initial state.
	CH367Sim_FailRegister(3, 3, TRUE, FALSE);
	CQXZTDIO device;
	int nBoardType = 77;
	EXPECT_FALSE(device.OpenDevice(3, &nBoardType));
	EXPECT_EQ(77, nBoardType);
	EXPECT_FALSE(device.m_bOpened);
	EXPECT_EQ(nullptr, device.m_hSendReadEvent);
	EXPECT_EQ(0, device.m_nDevIndex);
}

// 16, one above the largest digit, stands for "not a hex digit". The table tries the neighbours of
// each range: '/' and ':' around the decimal digits, '@' and 'G' around the capitals, '`' and 'g'
// around the small letters. '\xB4' is negative where char is signed.
TEST(DeviceClassTest, HexDigitValue)
{
	struct Case
	{
		char ch;
		int nValue;
	} const cases[] = {
		{ '0', 0 }, { '9', 9 }, { 'A', 10 }, { 'F', 15 }, { 'a', 10 }, { 'f', 15 },
		{ 'g', 16 }, { 'G', 16 }, { ' ', 16 }, { '/', 16 }, { ':', 16 }, { '@', 16 }, { '`', 16 }, { '\0', 16 },
		{ '\xB4', 16 },
	};
	CQXZTDIO device;
	for (const Case& c : cases)
		EXPECT_EQ(c.nValue, device.HexDigitValue(c.ch)) << "character code " << int(c.ch);
}

// The result counts the bytes converted, but a bad pair turns it into 0 even when earlier bytes
// were stored: "0A1G" returns 0 with 0x0A in the buffer. A caller cannot take 0 to mean an
// untouched buffer.
TEST(DeviceClassTest, HexTextToBytes)
{
	struct Case
	{
		const char* pszText;
		int nResult;
		// The size also gives the index of the first byte that must keep its fill value, so a row
		// may list at most seven bytes for the buffer of eight.
		std::vector<BYTE> stored;
	} const cases[] = {
		{ "0A1b", 2, { 0x0A, 0x1B } },
		{ "0A1", 1, { 0x0A } },         // a last digit without a partner is ignored
		{ "0G", 0, {} },
		{ "0A1G", 0, { 0x0A } },        // bytes before the bad pair stay stored
		{ "", 0, {} },
		{ "ff00Ee", 3, { 0xFF, 0x00, 0xEE } },
		{ "0A 1B", 2, { 0x0A, 0x1B } },  // spaces between pairs are skipped
		{ "  0A   1B ", 2, { 0x0A, 0x1B } },
		{ "0 A", 0, {} },               // a space inside a pair ends the conversion
	};
	CQXZTDIO device;
	for (const Case& c : cases)
	{
		BYTE abyBuffer[8];
		memset(abyBuffer, 0xEE, sizeof(abyBuffer));
		EXPECT_EQ(c.nResult, device.HexTextToBytes(c.pszText, abyBuffer)) << '"' << c.pszText << '"';
		EXPECT_EQ(c.stored, std::vector<BYTE>(abyBuffer, abyBuffer + c.stored.size())) << '"' << c.pszText << '"';
		EXPECT_EQ(0xEE, abyBuffer[c.stored.size()]) << '"' << c.pszText << "\" stores nothing more";
	}
}

TEST(DeviceClassTest, SlaveIPParamRecordsUpdateOrAppendByKey)
{
	CQXZTDIO device;
	Tag_SlaveIPParam first = { 7, { 192, 168, 1, 7 }, 5000 };
	Tag_SlaveIPParam second = { 8, { 192, 168, 1, 8 }, 5001 };
	device.SetSlaveIPParam(&first);
	device.SetSlaveIPParam(&second);
	ASSERT_EQ(2, device.m_arySlaveIPParam.GetSize());

	// Reuses key 7 with another address and port. The count must stay 2, which an append would
	// raise to 3.
	Tag_SlaveIPParam update = { 7, { 10, 0, 0, 7 }, 6000 };
	device.SetSlaveIPParam(&update);
	ASSERT_EQ(2, device.m_arySlaveIPParam.GetSize()) << "an existing key is replaced in place";

	// Only the key matters on input; the zeros are there to be overwritten by the stored address
	// and port.
	Tag_SlaveIPParam query = { 7, { 0, 0, 0, 0 }, 0 };
	device.FindSlaveIPParam(&query);
	EXPECT_EQ(10, query.abyIPAddr[0]);
	EXPECT_EQ(6000, query.nPort);

	query = { 8, { 0, 0, 0, 0 }, 0 };
	device.FindSlaveIPParam(&query);
	EXPECT_EQ(5001, query.nPort);

	Tag_SlaveIPParam missing = { 9, { 1, 2, 3, 4 }, 42 };
	device.FindSlaveIPParam(&missing);
	EXPECT_EQ(1, missing.abyIPAddr[0]) << "a key that is not there leaves the record as it was";
	EXPECT_EQ(42, missing.nPort);
	EXPECT_EQ(9, missing.nSlaveNo);
}
