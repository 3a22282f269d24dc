// The front end as the shell serves it, plus a handle on the focus timer for the
// native focus-card test: this test page stands in for the home page, which is
// where the focus timer is normally driven from.
import '../../web/app/main';
import { emit, listen } from '../../web/core/shell';
import { focusSession } from '../../web/today/focus/focusSession';

(window as unknown as Record<string, unknown>).ORVANE_FOCUS_TEST = { focusSession, listen, emit };
