import { Link } from 'react-router-dom';
import { NavIcon } from '../core/ui';
import { AppUpdateCard } from './AppUpdateCard';
import { IslandDemoCard } from './IslandDemoCard';
import { NotificationTestCard } from './NotificationTestCard';
import { PROFILE_INTENT_LINKS } from './profileTabs';
import { ProfileTabs } from './ProfileTabs';
import './records.css';

/** "我的": links to the goal map and the routes, the record tabs, and the update and device cards. */
export default function ProfilePage() {
  return (
    <div className="grid profile-page">
      <nav className="card profile-intent" aria-label="意图层入口">
        {PROFILE_INTENT_LINKS.map((link) => (
          <Link key={link.to} to={link.to} className="profile-intent__item">
            <span className="profile-intent__ico" aria-hidden="true">
              <NavIcon name={link.icon} />
            </span>
            <span className="profile-intent__text">
              <span className="profile-intent__label">{link.label}</span>
            </span>
          </Link>
        ))}
      </nav>
      <ProfileTabs />
      <AppUpdateCard />
      <NotificationTestCard />
      <IslandDemoCard />
    </div>
  );
}
