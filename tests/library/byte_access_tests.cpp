// The four exported byte accessors of the device class, reached by their names.
#include "CardFixture.h"

namespace {

// Calls the accessors through pointers looked up by name in the loaded library, so a missing or
// renamed export fails in SetUp, before a test body runs. The plain and the DB accessors share two
// pointer types, which lets the tests compare them call by call.
class ByteAccessTest : public CardTest
{
protected:
	void SetUp() override
	{
		CardTest::SetUp();
		// GetModuleHandleA finds only a module that the process has already loaded and takes no
		// reference to it, so there is nothing to free in TearDown.
		HMODULE hLibrary = ::GetModuleHandleA("QVRDevice_x64D.dll");
		ASSERT_NE(nullptr, hLibrary);
		m_pfnRead = reinterpret_cast<PFN_QX_QVR_READBYTE>(reinterpret_cast<void*>(::GetProcAddress(hLibrary, QX_QVR_NAME_PCIE_IO_READBYTE)));
		m_pfnWrite = reinterpret_cast<PFN_QX_QVR_WRITEBYTE>(reinterpret_cast<void*>(::GetProcAddress(hLibrary, QX_QVR_NAME_PCIE_IO_WRITEBYTE)));
		m_pfnDbRead = reinterpret_cast<PFN_QX_QVR_READBYTE>(reinterpret_cast<void*>(::GetProcAddress(hLibrary, QX_QVR_NAME_WQ_PCIE_DB_READBYTE)));
		m_pfnDbWrite = reinterpret_cast<PFN_QX_QVR_WRITEBYTE>(reinterpret_cast<void*>(::GetProcAddress(hLibrary, QX_QVR_NAME_WQ_PCIE_DB_WRITEBYTE)));
		ASSERT_TRUE(m_pfnRead && m_pfnWrite && m_pfnDbRead && m_pfnDbWrite);
	}

	PFN_QX_QVR_READBYTE m_pfnRead = nullptr;
	PFN_QX_QVR_WRITEBYTE m_pfnWrite = nullptr;
	PFN_QX_QVR_READBYTE m_pfnDbRead = nullptr;
	PFN_QX_QVR_WRITEBYTE m_pfnDbWrite = nullptr;
};

} // namespace

TEST_F(ByteAccessTest, ReadAndWriteAnyRegisterOfAnOpenCard)
{
	OpenCard(3);
	unsigned char abyObject[64] = {}; // the object is not used: any pointer will do
	// A null pointer and a real buffer must both give the same results and the same four
	// transfers. The log is cleared on each pass, because the comparison below covers the whole
	// log.
	for (void* pObject : { static_cast<void*>(nullptr), static_cast<void*>(abyObject) })
	{
		CH367Sim_ClearLog();
		EXPECT_EQ(0u, m_pfnWrite(pObject, 3, 200, 0x5C));
		EXPECT_EQ(0u, m_pfnDbWrite(pObject, 3, 201, 0xC5));
		unsigned char byValue = 0, byDbValue = 0;
		EXPECT_EQ(0u, m_pfnRead(pObject, 3, 200, &byValue));
		EXPECT_EQ(0u, m_pfnDbRead(pObject, 3, 201, &byDbValue));
		EXPECT_EQ(0x5C, byValue);
		EXPECT_EQ(0xC5, byDbValue);
		EXPECT_EQ((std::vector<Transfer>{ W(200, 0x5C), W(201, 0xC5), R(200, 0x5C), R(201, 0xC5) }), LoggedTransfers(3));
	}
	EXPECT_EQ(0xC5, SimRegister(3, 201));
}

TEST_F(ByteAccessTest, ForwardersGiveExactlyWhatTheirTargetsGive)
{
	OpenCard(1);
	CH367Sim_SetRegister(1, 40, 0x81);
	CH367Sim_FailRegister(1, 41, TRUE, TRUE);
	struct Case
	{
		unsigned nIndex;
		unsigned long nOffset;
		unsigned nResult;
	} const cases[] = {
		{ 1, 40, 0 },  // done
		{ 1, 41, 1 },  // the register fails
		{ 2, 40, 1 },  // a bridge that is not open
		{ 1, 300, 1 }, // outside the card's window
		{ 99, 40, 1 }, // no such bridge
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << "bridge " << c.nIndex << ", register " << c.nOffset);
		// 0x33 differs from the 0x81 held in register 40, so a byte that was stored can be told
		// from one left alone.
		unsigned char byValue = 0x33, byDbValue = 0x33;
		EXPECT_EQ(c.nResult, m_pfnRead(nullptr, c.nIndex, c.nOffset, &byValue));
		EXPECT_EQ(c.nResult, m_pfnDbRead(nullptr, c.nIndex, c.nOffset, &byDbValue));
		EXPECT_EQ(c.nResult == 0 ? 0x81 : 0x33, byValue) << "a failed read leaves the byte as the caller set it";
		EXPECT_EQ(byValue, byDbValue);
		// Writing 0x81 puts back the value that register 40 already holds, so no row changes what
		// a later row reads.
		EXPECT_EQ(c.nResult, m_pfnWrite(nullptr, c.nIndex, c.nOffset, 0x81));
		EXPECT_EQ(c.nResult, m_pfnDbWrite(nullptr, c.nIndex, c.nOffset, 0x81));
	}
}

TEST_F(ByteAccessTest, TransfersOfAClosedCardFail)
{
	const DeviceHandle hDevice = OpenCard(4);
	// OpenCard has also recorded this handle, so TearDown passes it to QX_QVR_DeviceClose a second
	// time.
	QX_QVR_DeviceClose(hDevice);
	unsigned char byValue = 0x42;
	EXPECT_EQ(1u, m_pfnRead(nullptr, 4, 17, &byValue));
	EXPECT_EQ(0x42, byValue);
	EXPECT_EQ(1u, m_pfnWrite(nullptr, 4, 17, 1));
}
