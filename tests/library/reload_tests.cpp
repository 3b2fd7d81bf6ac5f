// The modules loaded and unloaded again and again, as a host does that loads the
// library for each job and frees it afterwards: an unloaded module leaves nothing
// of its own on the C run-time heap. This program links none of the modules, so
// that each FreeLibrary really unloads them.
#include <CH367DLL64.h>
#include <QVRDeviceApi.h>

#include <gtest/gtest.h>

#include <malloc.h>
#include <windows.h>

#include <ostream>
#include <string>

namespace {

const char* const s_apszModules[] = { "QVRDevice_x64D.dll", "CH367DLL64.dll", "CH367Sim.dll" };

const int WARM_UP_CYCLES = 5;
const int CYCLES = 200;
// Growth of the heap in use allowed over all measured cycles together: far below
// one block per cycle of anything the modules keep.
const long long MAX_GROWTH = 2048;

// Bytes in use on the C run-time heap, from a walk over its blocks.
long long HeapInUse()
{
	long long nBytes = 0;
	_HEAPINFO info = {};
	int nStatus;
	while ((nStatus = _heapwalk(&info)) == _HEAPOK)
	{
		if (info._useflag == _USEDENTRY)
			nBytes += static_cast<long long>(info._size);
	}
	EXPECT_EQ(_HEAPEND, nStatus) << "the heap walk ends at the heap's end";
	return nBytes;
}

template<typename F>
F* Proc(HMODULE hModule, const char* pszName)
{
	return reinterpret_cast<F*>(reinterpret_cast<void*>(::GetProcAddress(hModule, pszName)));
}

// What a cycle does between load and unload; false when it did not go as it should.
bool Nothing(HMODULE)
{
	return true;
}

// A freshly loaded library numbers its first handle 1000 and finds the simulator's
// untouched card 0, board type 1.
DeviceHandle OpenCard0(HMODULE hModule)
{
	BoardType nBoardType = 0;
	const DeviceHandle hDevice = Proc<decltype(QX_QVR_DeviceOpen)>(hModule, "QX_QVR_DeviceOpen")(0, &nBoardType);
	return hDevice == 1000 && nBoardType == 1 ? hDevice : 0;
}

bool OpenAndCloseCard0(HMODULE hModule)
{
	const DeviceHandle hDevice = OpenCard0(hModule);
	return hDevice != 0 && Proc<decltype(QX_QVR_DeviceClose)>(hModule, "QX_QVR_DeviceClose")(hDevice) == 1;
}

bool LeaveCard0Open(HMODULE hModule)
{
	const DeviceHandle hDevice = OpenCard0(hModule);
	return hDevice != 0 && Proc<decltype(QX_QVR_Module_ConnectSts)>(hModule, "QX_QVR_Module_ConnectSts")(1, hDevice) == 1;
}

bool OpenAndCloseBridge0(HMODULE hModule)
{
	const HANDLE hBridge = Proc<decltype(CH367mOpenDevice)>(hModule, "CH367mOpenDevice")(0, FALSE, TRUE, 0);
	if (hBridge == INVALID_HANDLE_VALUE)
		return false;
	Proc<decltype(CH367mCloseDevice)>(hModule, "CH367mCloseDevice")(0);
	return true;
}

struct ReloadCase
{
	const char* pszName;
	const char* pszModule;       // loaded by the cycle; the others come with it
	bool (*pfnBetween)(HMODULE); // what the cycle does before it unloads
};

void PrintTo(const ReloadCase& c, std::ostream* pOut)
{
	*pOut << c.pszName;
}

const ReloadCase s_aCases[] = {
	{ "LibraryAlone",              "QVRDevice_x64D.dll", Nothing },
	{ "LibraryCardOpenedClosed",   "QVRDevice_x64D.dll", OpenAndCloseCard0 },
	{ "LibraryCardLeftOpen",       "QVRDevice_x64D.dll", LeaveCard0Open },
	{ "StandInAlone",              "CH367DLL64.dll",     Nothing },
	{ "StandInBridgeOpenedClosed", "CH367DLL64.dll",     OpenAndCloseBridge0 },
	{ "SimulatorAlone",            "CH367Sim.dll",       Nothing },
};

class ReloadTest : public testing::TestWithParam<ReloadCase>
{
protected:
	// Loads the case's module, does its step and unloads it; counts what went wrong.
	void Cycle()
	{
		const HMODULE hModule = ::LoadLibraryA(GetParam().pszModule);
		if (hModule == nullptr)
		{
			m_nNotLoaded++;
			return;
		}
		if (!GetParam().pfnBetween(hModule))
			m_nStepsFailed++;
		::FreeLibrary(hModule);
		for (const char* pszModule : s_apszModules)
		{
			if (::GetModuleHandleA(pszModule) != nullptr)
				m_nStillLoaded++;
		}
	}

	int m_nNotLoaded = 0;
	int m_nStepsFailed = 0;
	int m_nStillLoaded = 0;
};

} // namespace

TEST_P(ReloadTest, LeavesTheHeapInUseFlat)
{
	for (const char* pszModule : s_apszModules)
		ASSERT_EQ(nullptr, ::GetModuleHandleA(pszModule)) << pszModule << " is loaded before the first cycle";

	for (int i = 0; i < WARM_UP_CYCLES; i++)
		Cycle();
	const long long nBefore = HeapInUse();
	for (int i = 0; i < CYCLES; i++)
		Cycle();
	const long long nAfter = HeapInUse();

	EXPECT_EQ(0, m_nNotLoaded) << "cycles in which the module did not load";
	EXPECT_EQ(0, m_nStepsFailed) << "cycles whose step between load and unload failed";
	EXPECT_EQ(0, m_nStillLoaded) << "modules still loaded after an unload";
	EXPECT_LE(nAfter - nBefore, MAX_GROWTH)
		<< "heap in use grew from " << nBefore << " to " << nAfter << " bytes over " << CYCLES
		<< " cycles, " << (nAfter - nBefore) / CYCLES << " bytes a cycle";
}

INSTANTIATE_TEST_SUITE_P(Cycles, ReloadTest, testing::ValuesIn(s_aCases),
                         [](const testing::TestParamInfo<ReloadCase>& info) { return std::string(info.param.pszName); });
