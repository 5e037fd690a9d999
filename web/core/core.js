// The quiz core shared by every page (editor, game, kit). The build bundles this
// module and what it imports into one script whose single global, `Core`, holds
// exactly the members exported here; tests import the same modules directly.
export {
  THEMES, TEAM_COLORS, LETTERS, LIMITS,
  esc, blank, blankCat, blankQuestion, normalize, points, isChoice, problems, summary, clean, pickDoubles,
} from "./model.js";
export { pack, unpack } from "./pack.js";
export { art } from "./art.js";
export { PARTS, CREDIT, kitParts } from "./kit.js";
export { kitDoc } from "./kitdoc.js";
export { quizTitle, catLabel, EDITOR, KIT, GAME } from "./texts.js";
export { textDir, isolate } from "./direction.js";
export { edit, parsePaste } from "./edit.js";
export { PICTURE_BYTES, QUIZ_BYTES, isPicture, pictureSize, quizSize } from "./picture.js";
export { pictureKey, pictureURL, showPictures, decodeAhead, decodedImage } from "./shown.js";
export { PICTURE_SIDE, PictureError, makePicture } from "./scale.js";
