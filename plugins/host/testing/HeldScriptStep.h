#pragma once
// Holds the scripted test decoder's "hold" step at a gate: a decoder step that does not return
// until the test lets it, so that a test can look at a load in the middle, with the decoding
// thread standing still inside its decoder. The module is the copy the manager loaded from its
// plug-in folder, so the hook is set in the module the decodes run in.
//
// Threads: the held step waits on the decoding thread; the test uses the rest.

#include "platform/modules/Module.h"
#include "testsupport/Wait.h"

#include <string>

namespace plugintest {

class HeldScriptStep {
public:
    // module: the scripted decoder's file in the manager's plug-in folder.
    explicit HeldScriptStep(const std::string& module) : module_(modules::LoadModule(module))
    {
        set_ = reinterpret_cast<SetHook>(modules::FindExport(module_, "IDP_ScriptSetHoldHook"));
        if (set_)
            set_(&Hold, this);
    }
    // Lets every held step go and waits until each has left the hook, also after a case that
    // failed half way.
    ~HeldScriptStep()
    {
        release.Open();
        testsupport::WaitUntil([this] { return left.Count() == entered.Count(); });
        if (set_)
            set_(nullptr, nullptr);
        modules::FreeModule(module_);
    }
    HeldScriptStep(const HeldScriptStep&) = delete;
    HeldScriptStep& operator=(const HeldScriptStep&) = delete;

    bool IsSet() const { return set_ != nullptr; }

    testsupport::CountedEvent entered;
    testsupport::Gate release;
    testsupport::CountedEvent left;

private:
    using SetHook = void (*)(void (*)(void*), void*);
    static void Hold(void* context)
    {
        auto* self = static_cast<HeldScriptStep*>(context);
        self->entered.Add();
        self->release.Wait();
        self->left.Add();
    }

    modules::ModuleHandle module_;
    SetHook set_ = nullptr;
};

} // namespace plugintest
