// The user's texts as the process tests expect them, and sample quiz titles.

export const INVALID_DATA = "המידע שנשלח לא תקין";
export const INVALID_LINK = "קישור לא תקין";
export const NOT_FOUND = "לא נמצא";
export const SAVING_FAILED = "השמירה לא הצליחה";
export const BAD_PICTURE = "התמונה לא תקינה: אפשר להוסיף רק תמונת PNG או JPEG";
export const WORD_FAILED = "שמירת קובץ ה-Word לא הצליחה";
// The PDF errors of the Linux build, which name a Linux desktop's own programs.
export const PDF_NO_BROWSER = "לשמירה כ-PDF צריך דפדפן כמו Chromium או Google Chrome. אפשר להשתמש ב\"הדפסה\" ולבחור שם שמירה כקובץ PDF.";
export const PDF_FAILED = "שמירת ה-PDF לא הצליחה. אפשר להשתמש ב\"הדפסה\" ולבחור שם שמירה כקובץ PDF.";
// The same errors of the Windows build, which name Edge and the Windows PDF printer.
export const PDF_NO_EDGE = "לשמירה כ-PDF צריך את הדפדפן Edge שמגיע עם ווינדוס. אפשר להשתמש ב\"הדפסה\" ולבחור שם \"Microsoft Print to PDF\".";
export const PDF_FAILED_WINDOWS = "שמירת ה-PDF לא הצליחה. אפשר להשתמש ב\"הדפסה\" ולבחור שם \"Microsoft Print to PDF\".";
export const WINDOW_GONE = "החלון הזה כבר לא פעיל. אפשר לפתוח אותו שוב מהתוכנה.";
export const FOLDER = "חידונים";
export const GAME_WORD = "משחק";

// Quiz titles in Hebrew, for file names and pages.
export const TITLE = "סיפור הנס";
export const TITLE2 = "מספרים בחג";
