/** Colours a plan, habit, goal, wish or countdown can take from this front end, in the order the forms offer them. */
export const COLOR_PALETTE = ['#3E7C6B', '#F3922B', '#5B8DB8', '#A8583F', '#7C6BA8', '#4A5A52'];
