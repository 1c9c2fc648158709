#pragma once

class Profile;

// The profile an editor may change in place. A library profile saves only its library position,
// so an edit made to it would be lost on saving: on the first edit it gives way to a stored-outline
// profile (ProfileI) of the same name, place in the profile list and outline, which the styles
// naming it then use. The editor records its undo level of the profile after this, so undoing the
// edit brings back the library outline. Any other profile is answered as it is.
Profile* profileForEditing(Profile* profile);
