#pragma once

#include <cstdint>

// The application's catalogue of interface texts (titles, labels, questions) as the libraries
// below the application shell reach it: they ask by index here, the start-up unit registers the
// catalogue.
class UiStringSource {
  public:
    virtual ~UiStringSource() = default;
    // The text of the index as the catalogue holds it (valid while the catalogue lives), or null
    // when the catalogue has no entry for it or does not exist yet.
    virtual const char* uiString(int32_t index) const = 0;
};

const UiStringSource* uiStringSource();
void setUiStringSource(const UiStringSource* source);

// The registered catalogue's text of the index; null when no catalogue is registered.
const char* catalogueString(int32_t index);
