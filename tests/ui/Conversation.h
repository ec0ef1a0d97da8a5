#pragma once
// A conversation of its own for one table case: a folder, settings and a
// manual clock (TUiTestEnv), a view in memory, a scripted engine, and the
// turn cycle, created by Open once the case has laid out its files.
#include <memory>

#include "FakeView.h"
#include "ScriptedEngine.h"
#include "UiTestEnv.h"
#include "ui/core/TurnCycle.h"

struct TConversation {
    // Creates the cycle (the real engine unless scripted), activates it and
    // leaves the first dialog to the human.
    TTurnCycle& Open(bool scripted = true, TTurnOptions options = {}) {
        if (scripted) options.Engine = Engine.Make();
        Cycle = std::make_unique<TTurnCycle>(View, Env.Store(), std::move(options));
        Cycle->Create();
        TScriptedRandom human({0.1});
        Cycle->Activate();
        return *Cycle;
    }
    void Say(const std::string& windowsText) {
        View.Input = windowsText;
        Cycle->Say();
    }

    TUiTestEnv Env;
    TFakeView View;
    TScriptedEngine Engine;
    std::unique_ptr<TTurnCycle> Cycle;
};
