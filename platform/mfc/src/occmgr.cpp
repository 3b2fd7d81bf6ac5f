// occmgr.cpp - the control container's manager.
#include <afxwin.h>

// Manages the controls of the control container that the program's dialogs hold;
// dialogs of standard controls need nothing of it.
class COccManager : public CObject
{
public:
	COccManager() = default;
};

namespace {

COccManager afxDefaultOccManager;
COccManager* afxOccManager = NULL; // NULL while the program holds no container controls

} // namespace

void AFXAPI AfxEnableControlContainer(COccManager* pOccManager)
{
	afxOccManager = pOccManager != NULL ? pOccManager : &afxDefaultOccManager;
}
