/** Record identifiers are the service's opaque values: put into paths, compared, used as keys. */
export type RecordId = string | number;

/** The signed-in account. */
export interface User {
  id: RecordId;
  nickname: string;
  user_code: string;
  /** ISO-8601 timestamp of the account's creation. */
  created_at: string;
  /** Administrators' pages are open only when this is exactly true. */
  is_admin: boolean;
}

/** Sign-in body: a user code or an e-mail address, and the password as typed. */
export interface Credentials {
  login: string;
  password: string;
}

export interface LoginResult {
  access_token: string;
  user: User;
}

/** A list answer; most also carry the service's `today` or a `total_count`. */
export interface ItemsAnswer<T> {
  items: T[];
}

export interface DatedItems<T> extends ItemsAnswer<T> {
  /** The service's own today (a day string). */
  today: string;
}

export interface CountedItems<T> extends ItemsAnswer<T> {
  total_count: number;
}

export interface FocusListAnswer<T> extends ItemsAnswer<T> {
  total_minutes: number;
}

export type StatsPeriod = 'day' | 'week' | 'month';

/** Fields of a body: members left out are not sent, null members are sent as null. */
export type Body = object;
