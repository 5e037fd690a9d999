// The picture store: every picture of the quizzes in the library and the
// draft, once, in the "pictures" folder of the configuration folder, under
// the SHA-256 of its bytes. Library files and the draft carry a picture as its
// name there, "pictures/" + 64 hexadecimal digits + ".jpg" or ".png", where a
// quiz file carries the picture itself. Nothing is ever removed from the store:
// a picture no file names any more costs a few hundred KiB of disk, a picture
// removed while a window still means to name it would be lost for good. Safe
// from any thread: a file of the store only ever holds the bytes of its name,
// written whole by writeFileSafe.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "answer.h"
#include "result.h"

// Whether `name` is a picture's name in the store, as a quiz carries it.
bool isPictureName(std::string_view name);

// Puts the picture of a data address into the store (when it is not there
// already) and gives its name. Fails with the invalid-picture text for an
// address that is no PNG or JPEG picture (picture.h), with the saving-failed
// text when the file cannot be written.
Result<std::string> putPicture(std::string_view address);

// The same for the bytes of a PNG or JPEG picture, as a page posts one it has
// just made.
Result<std::string> putPictureBytes(std::string_view bytes);

// The data address of a stored picture; nothing for a name that is no
// picture's, a missing file, or a file that does not read as its picture.
std::optional<std::string> storedPicture(std::string_view name);

// Route operations. "/api/picture": `data`, a data address, or the body the
// picture's bytes themselves (a PNG or JPEG: no JSON text starts as they do);
// answers {"name"}.
// "/api/pictures": `names`, a list of names; answers a table of each name
// found and its data address.
Answer apiPicture(std::string_view body);
Answer apiPictures(std::string_view body);
