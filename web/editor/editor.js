// The editor window.
import * as Base from "../shell/base.js";

Base.keepAlive();
