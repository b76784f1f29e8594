// The session as a text file to hand in: what the console shows, in
// UTF-8, with the line ends of the learner's system, named with the date
// and time of saving as the learner's clock shows them.

const two = (number) => String(number).padStart(2, "0");

// The file's name for a session saved at date, in local time.
export function fileName(date) {
  return `palindrom-${date.getFullYear()}-${two(date.getMonth() + 1)}-${two(date.getDate())}` +
    `-${two(date.getHours())}-${two(date.getMinutes())}-${two(date.getSeconds())}.txt`;
}

// The file's text: Windows' line ends on Windows (platform as the
// browser names it), line feeds elsewhere.
export function fileText(text, platform) {
  return /^Win/.test(platform) ? text.replace(/\n/g, "\r\n") : text;
}

// Saves text as a file.  A link with a download name is what every
// browser saves, Safari on an iPad to its Files too, offline and from
// file:// alike.
export function save(text, now = new Date()) {
  const platform = navigator.userAgentData ? navigator.userAgentData.platform : navigator.platform;
  const link = document.createElement("a");
  link.download = fileName(now);
  link.href = URL.createObjectURL(new Blob([fileText(text, platform)], { type: "text/plain;charset=utf-8" }));
  link.click();
  // Long enough for any browser to have read it.
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}
