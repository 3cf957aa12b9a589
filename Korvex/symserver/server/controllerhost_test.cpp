// The controller engine as the host drives it: QelSymbol carried by the host's
// debug-server object, whose controller information loads the registers through the
// server's IQelControllerEngine and answers the clients' controller questions from it.
#include "testing/korvextestmodule.h"

#include <testing/sfrtesting.h>

#include <controllerinfoholder.h>
#include <debugserver.h>
#include <qelcontrollerengine.h>
#include <sfrlists.h>
#include <symbolprocessing.h>
#include <testing/countedobject.h>
#include <testing/stgtesting.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// The fixture builds the sample database in a new temporary folder, creates a host debug-server
// object carrying QelSymbol, puts it through Init twice and RestoreSettings, and keeps its
// controller information in controller_ for the tests.
class ControllerHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registration comes first, and a fatal failure in it ends SetUp here, before any folder
        // or host object is made.
        module_.Register();
        if (HasFatalFailure())
            return;
        // mkdtemp replaces the trailing X's in place, so the pattern string becomes the created
        // folder's path; a null return means no folder was made.
        std::string pattern = (fs::temp_directory_path() / "sfrhost-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        sample_ = (folder_ / "sample.mdb").string();
        // The tests expect this sample's contents, such as PSW at 0xFF10, SP at 0xFE12, twelve
        // registers and three blocks.
        sfrtest::BuildDatabase(sfrtest::SampleText(), sample_);
        QelHost::ControllerConfig config;
        config.sfrAddresses["SP"] = 0xFC00; // configured names come first
        ASSERT_EQ(QelHost::CreateDebugServer(config, &host_), S_OK);
        ASSERT_EQ(DebugServer()->CreateSymbolServer(CLSID_QelSymbol), S_OK);
        ASSERT_EQ(host_->QueryInterface(IID_IQelSymbSrv, reinterpret_cast<void **>(&srv_)), S_OK);
        // Init runs twice in this order: first with the host object and no second argument, then
        // with the storage and the counted gui object.
        ASSERT_EQ(srv_->Init(host_, nullptr), S_OK);
        storage_.Attach(NewMemoryStorage());
        ASSERT_EQ(srv_->Init(storage_, &gui_), S_OK);
        ASSERT_EQ(srv_->RestoreSettings(), S_OK);
        // Assigning the host object fills the holder; the assert checks that it is not empty,
        // since every test calls through it.
        controller_ = host_;
        ASSERT_FALSE(!controller_);
    }
    void TearDown() override
    {
        // Release runs in the reverse order of SetUp. The null checks cover a SetUp that stopped
        // early, where Cleanup or ReleaseSymbolServer would have nothing to act on.
        controller_.Release();
        if (srv_ != nullptr)
            srv_->Cleanup();
        srv_.Release();
        if (host_ != nullptr)
            DebugServer()->ReleaseSymbolServer();
        host_.Release();
        module_.Revoke();
        std::error_code ignored;
        // With an error_code, remove_all does not throw, so a folder that was never made only
        // leaves an error in `ignored`.
        fs::remove_all(folder_, ignored);
    }
    QelHost::CHostDebugServer *DebugServer()
    {
        // host_ holds only IUnknown. The cast goes through IQelHostHolder down to
        // CHostDebugServer, which holds only because CreateDebugServer made host_ as that class.
        return static_cast<QelHost::CHostDebugServer *>(static_cast<IQelHostHolder *>(host_.p));
    }
    // In these tests this gives S_OK for the sample database and S_FALSE for a path with no file.
    HRESULT Load(const std::string &param) { return controller_->LoadSFRegisters(CComBSTR(param.c_str())); }

    CKorvexTestModule module_;
    fs::path folder_;
    std::string sample_;
    CComPtr<IUnknown> host_;
    CComPtr<IQelSymbSrv> srv_;
    CComPtr<IStorage> storage_;
    CountedObject gui_;
    CControllerInfoHolder controller_;
};

TEST_F(ControllerHost, TheClientsRegisterAddressesComeFromTheLoadedDatabase)
{
    CSymbolProcessing client(host_, FALSE, FALSE);
    ULONG address = 0;
    EXPECT_FALSE(client.GetSFRegisterAddress("PSW", &address)); // nothing loaded yet
    // A failed lookup writes 0xFFFFFFFF into the address instead of leaving the 0 it was given.
    EXPECT_EQ(address, 0xFFFFFFFFu);
    CComBSTR name;
    EXPECT_EQ(controller_->SFRegisterName(0x88, 1, &name), E_FAIL);

    ASSERT_EQ(Load(sample_), S_OK);
    EXPECT_TRUE(client.GetSFRegisterAddress("PSW", &address));
    EXPECT_EQ(address, 0xFF10u);
    EXPECT_TRUE(client.GetSFRegisterAddress("SP", &address));
    EXPECT_EQ(address, 0xFC00u); // configured, not the database's 0xFE12
    EXPECT_FALSE(client.GetSFRegisterAddress("NOSUCH", &address));
    // The same arguments that gave E_FAIL before the load now give PSW.
    EXPECT_EQ(controller_->SFRegisterName(0x88, 1, &name), S_OK);
    EXPECT_EQ(CString(name), "PSW");
    name.Empty();
    EXPECT_EQ(controller_->SFRegisterBit(0xCE, 6, 1, &name), S_OK);
    EXPECT_EQ(CString(name), "T0IC.IE");
    name.Empty();
    // Here no name is found, which gives S_FALSE rather than the E_FAIL of an unloaded engine.
    EXPECT_EQ(controller_->SFRegisterBit(0xCE, 2, 1, &name), S_FALSE);
    ULONG start = 0, end = 0;
    EXPECT_EQ(controller_->SFRegisterRR(7, &start, &end), S_OK);
    EXPECT_EQ(start, 0xF600u);
    CComVariant blocks, list;
    EXPECT_EQ(controller_->SFRBlocks(&blocks), S_OK);
    // Six elements in the blocks array and twelve in the register list. The next test reads the
    // same twelve registers through the pseudo-name handle.
    EXPECT_EQ(blocks.parray->rgsabound[0].cElements, 6u);
    EXPECT_EQ(controller_->CreateICRegisterList(&list), S_OK);
    EXPECT_EQ(list.parray->rgsabound[0].cElements, 12u);

    // A load that finds nothing empties the tables.
    EXPECT_EQ(Load((folder_ / "missing.mdb").string()), S_FALSE);
    EXPECT_FALSE(client.GetSFRegisterAddress("PSW", &address));
    // After the empty load even the pseudo-name is unknown, so the engine's lists are gone with
    // the tables.
    EXPECT_FALSE(client.GetSFRegisterAddress("_QUICK_HACK_ALL_", &address));
}

TEST_F(ControllerHost, ThePseudoNamesGiveHandlesOfTheEnginesLists)
{
    ASSERT_EQ(Load(sample_), S_OK);
    CSymbolProcessing client(host_, FALSE, FALSE);
    ULONG all = 0, blocks = 0;
    // For these pseudo-names the "address" is a handle. The list references below open it to reach
    // the engine's register and block lists directly.
    ASSERT_TRUE(client.GetSFRegisterAddress("_QUICK_HACK_ALL_", &all));
    ASSERT_TRUE(client.GetSFRegisterAddress("_QUICK_HACK_BLOCKS_", &blocks));
    CSfrRegisterListReference registers(all);
    ASSERT_FALSE(!registers);
    ASSERT_EQ(registers->GetSize(), 12);
    const _SpecialFunctionRegisterTag &p2 = (*registers.Get())[5];
    EXPECT_EQ(p2.Name, "P2");
    EXPECT_EQ(p2.Description, "Port 2 data");
    EXPECT_EQ(p2.HWModBitMask, 0xFFFFu);
    // SFRBlockIndex counts from 1. P2's index 2 therefore names the block at position 1 of the
    // block list, PORTS.
    EXPECT_EQ(p2.SFRBlockIndex, 2u);
    ASSERT_EQ(p2.Fields.GetSize(), 2);
    EXPECT_EQ(p2.Fields[1].Name, "CC0IO");
    CSfrBlockListReference list(blocks);
    ASSERT_FALSE(!list);
    ASSERT_EQ(list->GetSize(), 3);
    EXPECT_EQ((*list.Get())[p2.SFRBlockIndex - 1].Name, "PORTS");
}

TEST_F(ControllerHost, OnlyQelSymbolOffersItsEngineAndIQelSymbolKeepsItsSlotsEmpty)
{
    CComPtr<IQelControllerEngine> engine;
    ASSERT_EQ(host_->QueryInterface(IID_IQelControllerEngine, reinterpret_cast<void **>(&engine)), S_OK);
    CComPtr<IUnknown> identity, engineIdentity;
    host_->QueryInterface(IID_IUnknown, reinterpret_cast<void **>(&identity));
    engine->QueryInterface(IID_IUnknown, reinterpret_cast<void **>(&engineIdentity));
    // The engine interface has the host object's IUnknown identity, so it is reached through the
    // aggregate and not as a separate object.
    EXPECT_EQ(identity, engineIdentity);
    CComPtr<IQelSymbol> symbol;
    ASSERT_EQ(host_->QueryInterface(IID_IQelSymbol, reinterpret_cast<void **>(&symbol)), S_OK);
    ASSERT_EQ(engine->LoadSFRegisters(CComBSTR(sample_.c_str())), S_OK);
    ULONG address = 0;
    // IQelSymbol's controller entries answer E_NOTIMPL and leave the address at 0, while the
    // engine answers from the same load.
    EXPECT_EQ(symbol->LoadSFRegisters(CComBSTR(sample_.c_str())), E_NOTIMPL);
    EXPECT_EQ(symbol->SFRegisterAddress(CComBSTR("PSW"), &address), E_NOTIMPL);
    EXPECT_EQ(address, 0u);
    EXPECT_EQ(engine->SFRegisterAddress(CComBSTR("PSW"), &address), S_OK);
    EXPECT_EQ(address, 0xFF10u);
    EXPECT_EQ(engine->WordSize(nullptr), E_NOTIMPL);

    CComPtr<IUnknown> pcpHost;
    ASSERT_EQ(QelHost::CreateDebugServer(QelHost::ControllerConfig(), &pcpHost), S_OK);
    auto *pcp = static_cast<QelHost::CHostDebugServer *>(static_cast<IQelHostHolder *>(pcpHost.p));
    ASSERT_EQ(pcp->CreateSymbolServer(CLSID_QelSymbolPCP), S_OK);
    CComPtr<IQelControllerEngine> none;
    // A host carrying QelSymbolPCP offers no controller engine, and its controller information
    // then fails the load with E_FAIL.
    EXPECT_EQ(pcpHost->QueryInterface(IID_IQelControllerEngine, reinterpret_cast<void **>(&none)), E_NOINTERFACE);
    CControllerInfoHolder pcpController;
    pcpController = pcpHost;
    EXPECT_EQ(pcpController->LoadSFRegisters(CComBSTR(sample_.c_str())), E_FAIL);
    // This second host is not the fixture's, so the test releases its symbol server itself.
    pcp->ReleaseSymbolServer();
}

} // namespace
