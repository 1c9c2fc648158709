#pragma once

// Lets the views read the cloth of flag objects.
void installViewCloth();
