import '@testing-library/jest-dom/vitest';
import { cleanup, configure } from '@testing-library/react';
import { afterEach } from 'vitest';
import { forgetServiceDay } from './core/api/serviceDay';

// findBy… and waitFor poll until the element shows up or the wait ends; the wait
// ends a test whose element never comes, so it is long enough for a loaded
// machine (the default second is not) and shorter than the test's own time-out.
configure({ asyncUtilTimeout: 60_000 });

afterEach(cleanup);
// The service's day is kept per document; each test starts without one.
afterEach(forgetServiceDay);
