#pragma once

#include "project/text_substitution.h"

class LumiSceneManager;

// Applies a text batch's row to the text blocks of the project's scene before a queue entry
// renders that batch; the exchange library implements it and the start-up unit registers it.
class TextBatchApplier {
  public:
    virtual ~TextBatchApplier() = default;

    virtual void applyTextBatch(LumiSceneManager& manager, const TextRow& row) = 0;

  protected:
    TextBatchApplier() = default;
    TextBatchApplier(const TextBatchApplier&) = default;
    TextBatchApplier& operator=(const TextBatchApplier&) = default;
};

// The registered applier, or none (a program that has not started: the text keeps its current
// content). Main thread.
TextBatchApplier* textBatchApplier();
void setTextBatchApplier(TextBatchApplier* applier);
