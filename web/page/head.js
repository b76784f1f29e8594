// Run in the page's head, before anything of it is drawn: the page's
// scripts may run here (else it says that they may not), and its type
// comes at the scale the learner set last, not first at the browser's
// own size.

import { kept, setScale } from "./type-size.js";

document.documentElement.classList.add("mit-skript");
setScale(document.documentElement, kept());
